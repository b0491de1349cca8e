// The libsoup client against a small loopback server.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/gtk/GLibMainQueue.h"
#include "platform/gtk/NetworkSession.h"
#include "platform/gtk/Owned.h"
#include "platform/gtk/SoupHttpClient.h"

namespace brindlow::gtk {
namespace {

// Atomic because server threads add to it while the test's thread reads it.
std::atomic<long long> endlessBytes{0};

std::string gzipped(const std::string& plain) {
    auto compressor = Ref<GZlibCompressor>::adopt(g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, 9));
    auto memory = Ref<GOutputStream>::adopt(g_memory_output_stream_new_resizable());
    auto out = Ref<GOutputStream>::adopt(g_converter_output_stream_new(memory.get(), G_CONVERTER(compressor.get())));
    g_output_stream_write_all(out.get(), plain.data(), plain.size(), nullptr, nullptr, nullptr);
    // Closing flushes the compressor's last block and the gzip trailer into the memory stream, so
    // it must come before the data is read.
    g_output_stream_close(out.get(), nullptr, nullptr);
    auto* written = G_MEMORY_OUTPUT_STREAM(memory.get());
    // The string copies the bytes, because the buffer belongs to the memory stream, which is
    // released on return.
    return {static_cast<const char*>(g_memory_output_stream_get_data(written)),
            g_memory_output_stream_get_data_size(written)};
}

// 64 MiB of spaces in about 64 KB: a small reply that swells when decoded.
const std::string& bomb() {
    // Built once, on first use. Server threads and the test's thread both call this, and the
    // language makes the initialisation of a local static wait for the first caller.
    static const std::string body = gzipped(std::string(std::size_t{64} << 20, ' '));
    return body;
}

// Bytes that do not compress: encoded, they are longer than decoded.
const std::string& noise() {
    // A fixed seed gives the same 200 bytes on every run. Each byte is the top eight bits of a
    // 32-bit state whose multiplication wraps around, which is well defined for unsigned values.
    static const std::string plain = [] {
        std::string bytes(200, '\0');
        guint32 state = 12345;
        for (char& byte : bytes) byte = static_cast<char>((state = state * 1103515245U + 12345U) >> 24);
        return bytes;
    }();
    return plain;
}

// Each connection on a thread of its own, as a server would: "/endless" never stops sending,
// "/announced" claims 100 MB and then waits, "/bomb" and "/noise" send gzip-encoded bodies, anything
// else is ten bytes.
gboolean onConnection(GThreadedSocketService*, GSocketConnection* connection, GObject*, gpointer) {
    char buffer[4096] = {};
    const gssize read = g_input_stream_read(g_io_stream_get_input_stream(G_IO_STREAM(connection)), buffer,
                                            sizeof buffer - 1, nullptr, nullptr);
    // A failed or empty read gives an empty request, which falls through to the ten-byte reply.
    const std::string request(buffer, read > 0 ? static_cast<std::size_t>(read) : 0);
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    // Returns false once the client has closed its end and a write fails, which is what ends the
    // "/endless" loop.
    const auto send = [out](const std::string& text) {
        return g_output_stream_write_all(out, text.data(), text.size(), nullptr, nullptr, nullptr) != FALSE;
    };
    if (request.starts_with("GET /endless ")) {
        send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
        const std::string piece(64 * 1024, 'x');
        char size[32];
        // A chunk starts with its length in hexadecimal: 65536 bytes give "10000" and a line
        // break.
        g_snprintf(size, sizeof size, "%zx\r\n", piece.size());
        while (send(size + piece + "\r\n")) endlessBytes += static_cast<long long>(piece.size());
    } else if (request.starts_with("GET /announced ")) {
        send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000000\r\n\r\n{");
        char rest[16];
        // Blocks until the client sends more or lets go. Closing at once would end the body early,
        // and the client could fail for that reason and not for the announced length.
        g_input_stream_read(g_io_stream_get_input_stream(G_IO_STREAM(connection)), rest, sizeof rest, nullptr, nullptr);
    } else if (request.starts_with("GET /bomb ") || request.starts_with("GET /noise ")) {
        const std::string body = request.starts_with("GET /bomb ") ? bomb() : gzipped(noise());
        // Content-Length is that of the encoded body, so it says nothing direct about the size
        // after decoding.
        send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\nContent-Length: " +
             std::to_string(body.size()) + "\r\n\r\n" + body);
    } else {
        send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 10\r\n\r\n0123456789");
    }
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return TRUE;
}

// Gives each test its own server and client. The service accepts connections in the default main
// context, which the loop in get turns along with the client's work, while the replies are written
// on worker threads and do not hold that loop up.
class SoupHttpClientTest : public ::testing::Test {
protected:
    SoupHttpClientTest() {
        auto loopback = Ref<GInetAddress>::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
        // Port 0 lets the system pick a free port; the address handed back in bound tells which
        // one it was.
        auto any = Ref<GSocketAddress>::adopt(g_inet_socket_address_new(loopback.get(), 0));
        GSocketAddress* bound = nullptr;
        g_socket_listener_add_address(G_SOCKET_LISTENER(service_.get()), any.get(), G_SOCKET_TYPE_STREAM,
                                      G_SOCKET_PROTOCOL_TCP, nullptr, &bound, nullptr);
        const auto owned = Ref<GSocketAddress>::adopt(bound);
        port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(owned.get()));
        // Connected before the service starts, so no connection can arrive without a handler.
        g_signal_connect(service_.get(), "run", G_CALLBACK(onConnection), nullptr);
        g_socket_service_start(service_.get());
    }
    ~SoupHttpClientTest() override { g_socket_service_stop(service_.get()); }

    // Sends one request and turns the main context until its reply is there. The callback writes
    // to a local by reference, so the function must not return before the callback has run. The
    // path must make a valid URL, as the parse result is used unchecked.
    HttpReply get(const std::string& path, std::optional<std::size_t> limit) {
        HttpRequest request{*Url::parse("http://127.0.0.1:" + std::to_string(port_) + path)};
        request.timeout = 20;
        request.maximumBodySize = limit;
        std::optional<HttpReply> reply;
        client_.send(request, [&](HttpReply r) { reply = std::move(r); });
        while (!reply) g_main_context_iteration(nullptr, TRUE);
        return *reply;
    }

    // The order of these members matters: client_ is built from queue_ and network_ and is
    // destroyed before them.
    GLibMainQueue queue_;
    NetworkSession network_{"com.example.BrindlowHttpTest", NetworkSettings{}};
    SoupHttpClient client_{queue_, network_};
    Ref<GSocketService> service_ = Ref<GSocketService>::adopt(g_threaded_socket_service_new(4));
    guint16 port_ = 0;
};

TEST_F(SoupHttpClientTest, ABodyWithinTheLimitIsReadWhole) {
    // The limit is inclusive: ten bytes pass a limit of 10, and the next test shows them failing
    // at 9.
    const HttpReply reply = get("/small", 10);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "0123456789");
    EXPECT_EQ(get("/small", std::nullopt).body, "0123456789");
}

TEST_F(SoupHttpClientTest, ABodyPastTheLimitFailsWithoutBeingReadToItsEnd) {
    const HttpReply endless = get("/endless", 64 * 1024);
    // The server did answer 200, but a body past the limit turns the whole reply into a failure,
    // without status or body.
    EXPECT_FALSE(endless.status);
    EXPECT_FALSE(endless.body);
    EXPECT_EQ(endless.error, "body too large");
    // Only what the sockets buffer was sent before the client let go: far from the endless body.
    EXPECT_LT(endlessBytes.load(), 64LL * 1024 * 1024);

    // Only one byte of the body is ever sent, so the error can come only from the announced
    // 100000000 bytes being more than 65536.
    const HttpReply announced = get("/announced", 64 * 1024);
    EXPECT_EQ(announced.error, "body too large") << "a length past the limit fails before any body is read";

    EXPECT_EQ(get("/small", 9).error, "body too large");
}

TEST_F(SoupHttpClientTest, TheLimitCountsTheBodyDecoded) {
    // Makes sure the encoded body itself is under the limit of 1 MiB, so only the 64 MiB it
    // decodes to can exceed it.
    ASSERT_LT(bomb().size(), std::size_t{1} << 20);
    const HttpReply swollen = get("/bomb", 1 << 20);
    EXPECT_FALSE(swollen.status);
    EXPECT_EQ(swollen.error, "body too large") << "a small encoded body swells past the limit";

    // The reverse case: the limit is exactly the 200 decoded bytes, and the encoded body is
    // longer. A check of Content-Length against the limit would wrongly refuse this reply.
    ASSERT_GT(gzipped(noise()).size(), noise().size());
    const HttpReply decoded = get("/noise", noise().size());
    EXPECT_EQ(decoded.status, 200) << "the encoded length is longer than the body itself";
    EXPECT_EQ(decoded.body, noise());
}

}  // namespace
}  // namespace brindlow::gtk
