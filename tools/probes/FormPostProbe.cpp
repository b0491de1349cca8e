// Sends a form post through a real engine view whose navigation delegate drops its answer for the
// POST, as a core that lost the decision would, and prints "dropped", then "posts <how many POST
// requests reached the loopback server>". Checked by form-post.sh: a dropped answer sends nothing,
// since the POST would leave without its marks.
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/EngineWebEngine.h"
#include "platform/gtk/EngineWebView.h"
#include "platform/gtk/NetworkSession.h"
#include "platform/gtk/Ref.h"

using namespace brindlow;
using namespace brindlow::gtk;

namespace {

// The request lines the server has read, from its connection threads.
struct Received {
    std::mutex mutex;
    std::vector<std::string> lines;
};

std::string page(const std::string& title) {
    const std::string body = "<title>" + title + "</title>";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// A thread of its own per connection: the engine may open a connection ahead of need and send
// nothing on it for a minute.
gboolean onConnection(GThreadedSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
    char buffer[4096] = {};
    const gssize read = g_input_stream_read(in, buffer, sizeof buffer - 1, nullptr, nullptr);
    const std::string request(buffer, read > 0 ? static_cast<std::size_t>(read) : 0);
    const std::string line = request.substr(0, request.find("\r\n"));
    if (!line.empty()) {
        auto& received = *static_cast<Received*>(data);
        const std::lock_guard hold(received.mutex);
        received.lines.push_back(line);
    }
    const std::string reply = line.find(" /ready ") != std::string::npos   ? page("ready")
                              : line.find(" /after ") != std::string::npos ? page("after")
                                                                           : page("posted");
    g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection)), reply.data(), reply.size(),
                              nullptr, nullptr, nullptr);
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return TRUE;
}

class Probe final : public NavigationDelegate {
public:
    void decideActionPolicy(WebView&, const NavigationAction& action, Once<void(ActionPolicy)> decision) override {
        if (action.url && action.url->path() == "/door/redeem") {
            dropped = true;
            std::printf("dropped\n");
            std::fflush(stdout);
            return;  // the decision goes unanswered
        }
        decision(ActionPolicy::allow);
    }
    void decideResponsePolicy(WebView&, const NavigationResponse&, Once<void(ResponsePolicy)> decision) override {
        decision(ResponsePolicy::allow);
    }
    void responseBecameDownload(WebView&, const std::shared_ptr<Download>&) override {}
    void provisionalNavigationStarted(WebView&) override {}
    void provisionalNavigationFailed(WebView&, const NavigationError&) override {}
    void contentProcessEnded(WebView&) override { processEnded = true; }

    bool dropped = false;
    bool processEnded = false;  // e.g. a web process that could not load the extension
};

// Runs the main loop until `done`, or for at most `seconds`; false when the time ran out.
template <typename Done>
bool runUntil(Done done, guint seconds) {
    bool timedOut = false;
    const guint guard = g_timeout_add_seconds(seconds, [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
    }, &timedOut);
    while (!done() && !timedOut) g_main_context_iteration(nullptr, TRUE);
    if (!timedOut) g_source_remove(guard);
    return done();
}

}  // namespace

int main() {
    gtk_init();
    Received received;
    auto service = Ref<GSocketService>::adopt(g_threaded_socket_service_new(8));
    auto address = Ref<GInetAddress>::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    auto socketAddress = Ref<GSocketAddress>::adopt(g_inet_socket_address_new(address.get(), 0));
    GSocketAddress* boundTo = nullptr;
    g_socket_listener_add_address(G_SOCKET_LISTENER(service.get()), socketAddress.get(), G_SOCKET_TYPE_STREAM,
                                  G_SOCKET_PROTOCOL_TCP, nullptr, &boundTo, nullptr);
    const auto bound = Ref<GSocketAddress>::adopt(boundTo);
    const guint16 port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound.get()));
    g_signal_connect(service.get(), "run", G_CALLBACK(onConnection), &received);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    NetworkSession network("com.example.BrindlowFormPostProbe", NetworkSettings{});
    // The loopback server is the web app's home, so the view asks its delegate about the POST.
    EngineWebEngine engine(network, WebAppAddresses{Url::parse(base + "/"), "example.net"});
    auto view = engine.makeWebView(WebConfiguration{});
    auto probe = std::make_shared<Probe>();
    view->setNavigationDelegate(probe);
    GtkWidget* window = gtk_window_new();
    gtk_window_set_child(GTK_WINDOW(window), EngineWebView::of(*view)->widget());
    gtk_window_present(GTK_WINDOW(window));

    std::optional<std::string> title;
    auto watch = view->observeTitle([&](std::optional<std::string> now) { title = std::move(now); });
    // A first page starts the web process, which can take long on a busy machine.
    WebRequest first(*Url::parse(base + "/ready"));
    first.timeout = 300;
    view->load(first);
    if (!runUntil([&] { return title == "ready" || probe->processEnded; }, 300) || probe->processEnded) return 2;

    WebRequest post(*Url::parse(base + "/door/redeem"));
    post.method = "POST";
    post.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Brindlow-App", "1"}};
    post.body = "ticket=t&verifier=v";
    view->load(post);
    if (!runUntil([&] { return probe->dropped; }, 60)) return 3;

    const auto posts = [&] {
        const std::lock_guard hold(received.mutex);
        std::size_t count = 0;
        for (const std::string& line : received.lines) count += line.starts_with("POST ") ? 1 : 0;
        return count;
    };
    // Nothing tells that a POST was held back: a POST let go reaches the server within a second or
    // two, so waiting up to five for it decides. The page after it shows the view still works.
    runUntil([&] { return posts() > 0; }, 5);
    view->load(WebRequest(*Url::parse(base + "/after")));
    if (!runUntil([&] { return title == "after"; }, 60)) return 4;
    std::printf("posts %zu\n", posts());
    return 0;
}
