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

std::atomic<long long> endlessBytes{0};

// Each connection on a thread of its own, as a server would: "/endless" never stops sending,
// "/announced" claims 100 MB and then waits, anything else is ten bytes.
gboolean onConnection(GThreadedSocketService*, GSocketConnection* connection, GObject*, gpointer) {
    char buffer[4096] = {};
    const gssize read = g_input_stream_read(g_io_stream_get_input_stream(G_IO_STREAM(connection)), buffer,
                                            sizeof buffer - 1, nullptr, nullptr);
    const std::string request(buffer, read > 0 ? static_cast<std::size_t>(read) : 0);
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    const auto send = [out](const std::string& text) {
        return g_output_stream_write_all(out, text.data(), text.size(), nullptr, nullptr, nullptr) != FALSE;
    };
    if (request.starts_with("GET /endless ")) {
        send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
        const std::string piece(64 * 1024, 'x');
        char size[32];
        g_snprintf(size, sizeof size, "%zx\r\n", piece.size());
        while (send(size + piece + "\r\n")) endlessBytes += static_cast<long long>(piece.size());
    } else if (request.starts_with("GET /announced ")) {
        send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000000\r\n\r\n{");
        char rest[16];
        g_input_stream_read(g_io_stream_get_input_stream(G_IO_STREAM(connection)), rest, sizeof rest, nullptr, nullptr);
    } else {
        send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 10\r\n\r\n0123456789");
    }
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return TRUE;
}

class SoupHttpClientTest : public ::testing::Test {
protected:
    SoupHttpClientTest() {
        auto loopback = Ref<GInetAddress>::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
        auto any = Ref<GSocketAddress>::adopt(g_inet_socket_address_new(loopback.get(), 0));
        GSocketAddress* bound = nullptr;
        g_socket_listener_add_address(G_SOCKET_LISTENER(service_.get()), any.get(), G_SOCKET_TYPE_STREAM,
                                      G_SOCKET_PROTOCOL_TCP, nullptr, &bound, nullptr);
        const auto owned = Ref<GSocketAddress>::adopt(bound);
        port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(owned.get()));
        g_signal_connect(service_.get(), "run", G_CALLBACK(onConnection), nullptr);
        g_socket_service_start(service_.get());
    }
    ~SoupHttpClientTest() override { g_socket_service_stop(service_.get()); }

    HttpReply get(const std::string& path, std::optional<std::size_t> limit) {
        HttpRequest request{*Url::parse("http://127.0.0.1:" + std::to_string(port_) + path)};
        request.timeout = 20;
        request.maximumBodySize = limit;
        std::optional<HttpReply> reply;
        client_.send(request, [&](HttpReply r) { reply = std::move(r); });
        while (!reply) g_main_context_iteration(nullptr, TRUE);
        return *reply;
    }

    GLibMainQueue queue_;
    NetworkSession network_{"com.example.BrindlowHttpTest", NetworkSettings{}};
    SoupHttpClient client_{queue_, network_};
    Ref<GSocketService> service_ = Ref<GSocketService>::adopt(g_threaded_socket_service_new(4));
    guint16 port_ = 0;
};

TEST_F(SoupHttpClientTest, ABodyWithinTheLimitIsReadWhole) {
    const HttpReply reply = get("/small", 10);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "0123456789");
    EXPECT_EQ(get("/small", std::nullopt).body, "0123456789");
}

TEST_F(SoupHttpClientTest, ABodyPastTheLimitFailsWithoutBeingReadToItsEnd) {
    const HttpReply endless = get("/endless", 64 * 1024);
    EXPECT_FALSE(endless.status);
    EXPECT_FALSE(endless.body);
    EXPECT_EQ(endless.error, "body too large");
    // Only what the sockets buffer was sent before the client let go: far from the endless body.
    EXPECT_LT(endlessBytes.load(), 64LL * 1024 * 1024);

    const HttpReply announced = get("/announced", 64 * 1024);
    EXPECT_EQ(announced.error, "body too large") << "a length past the limit fails before any body is read";

    EXPECT_EQ(get("/small", 9).error, "body too large");
}

}  // namespace
}  // namespace brindlow::gtk
