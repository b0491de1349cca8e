// Runs downloads through a real engine view from a small loopback server and prints how each one
// ended, as "<file> finished|failed <bytes on disk or ->", one per line, then what the user's files
// hold and every file left in the folder. Checked by downloads.sh: a complete file finishes over the
// empty file made for it; a server that closes early, a destination that is a file of the user's,
// one with the engine's side file beside it and a refused one fail, leaving nothing; a file that
// was there is never touched.
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/gtk/EngineWebEngine.h"
#include "platform/gtk/EngineWebView.h"
#include "platform/gtk/LocalFiles.h"
#include "platform/gtk/NetworkSession.h"
#include "platform/gtk/Owned.h"
#include "platform/gtk/Ref.h"

using namespace brindlow;
using namespace brindlow::gtk;

namespace {

// What the loopback server answers for each path: full replies written as they are, then closed.
std::string replyFor(const std::string& path) {
    const auto file = [](const std::string& name, const std::string& body, std::size_t claimed) {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"" +
               name + "\"\r\nContent-Length: " + std::to_string(claimed) + "\r\nConnection: close\r\n\r\n" + body;
    };
    if (path == "/complete") return file("complete.bin", "0123456789", 10);
    if (path == "/short") return file("short.bin", "01234", 100);
    if (path == "/exists") return file("exists.bin", "new", 3);
    if (path == "/refused") return file("refused.bin", "x", 1);
    if (path == "/beside") return file("beside.bin", "new", 3);
    if (path == "/ready")
        return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 20\r\nConnection: close\r\n\r\n"
               "<title>ready</title>";
    return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// Runs on a thread of its own for each connection: the engine may open a connection ahead of need
// and send nothing on it for a minute, and a read blocking the main loop would stall the probe.
gboolean onConnection(GThreadedSocketService*, GSocketConnection* connection, GObject*, gpointer) {
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
    char buffer[4096] = {};
    const gssize read = g_input_stream_read(in, buffer, sizeof buffer - 1, nullptr, nullptr);
    std::string request(buffer, read > 0 ? static_cast<std::size_t>(read) : 0);
    const auto start = request.find(' ');
    const auto end = request.find(' ', start + 1);
    const std::string path = start == std::string::npos ? "" : request.substr(start + 1, end - start - 1);
    const std::string reply = replyFor(path);
    g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection)), reply.data(), reply.size(),
                              nullptr, nullptr, nullptr);
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return TRUE;
}

class Probe final : public NavigationDelegate, public DownloadDelegate, public std::enable_shared_from_this<Probe> {
public:
    explicit Probe(std::string folder) : folder_(std::move(folder)) {}

    void decideActionPolicy(WebView&, const NavigationAction&, Once<void(ActionPolicy)> decision) override {
        decision(ActionPolicy::allow);
    }
    void decideResponsePolicy(WebView&, const NavigationResponse& response, Once<void(ResponsePolicy)> decision) override {
        decision(headerField(response.headers, "Content-Disposition") ? ResponsePolicy::download : ResponsePolicy::allow);
    }
    void responseBecameDownload(WebView&, const std::shared_ptr<Download>& download) override {
        download->setDelegate(weak_from_this());
    }
    void provisionalNavigationStarted(WebView&) override {}
    void provisionalNavigationFailed(WebView&, const NavigationError&) override {}
    void contentProcessEnded(WebView&) override {}

    void decideDestination(const std::shared_ptr<Download>& download, const DownloadResponse&,
                           const std::string& suggestedName, Once<void(std::optional<std::string>)> path) override {
        names_[download->identity()] = suggestedName;
        if (suggestedName == "refused.bin") return path(std::nullopt);
        const std::string destination = folder_ + "/" + suggestedName;
        // As the core does: a new empty file of ours, except where the probe hands the user's file.
        if (suggestedName != "exists.bin" && LocalFiles().createNewFile(destination).outcome != NewFile::Outcome::made)
            return path(std::nullopt);
        path(destination);
    }
    void didFinish(const std::shared_ptr<Download>& download) override { report(download, "finished"); }
    void didFail(const std::shared_ptr<Download>& download) override { report(download, "failed"); }

    int ended = 0;

private:
    void report(const std::shared_ptr<Download>& download, const char* how) {
        const std::string name = names_[download->identity()];
        const std::string path = folder_ + "/" + name;
        gchar* contents = nullptr;
        gsize length = 0;
        const bool there = g_file_get_contents(path.c_str(), &contents, &length, nullptr);
        const GCharPtr owned(contents);
        std::printf("%s %s %s\n", name.c_str(), how, there ? std::to_string(length).c_str() : "-");
        std::fflush(stdout);
        ++ended;
    }

    std::string folder_;
    std::map<Download::Identity, std::string> names_;
};

}  // namespace

int main() {
    gtk_init();
    const std::string folder = takeString(g_dir_make_tmp("brindlow-download-probe-XXXXXX", nullptr));
    const std::string existing = folder + "/exists.bin";
    g_file_set_contents(existing.c_str(), "old", -1, nullptr);
    const std::string beside = folder + "/beside.bin.wkdownload";
    g_file_set_contents(beside.c_str(), "old", -1, nullptr);

    auto service = Ref<GSocketService>::adopt(g_threaded_socket_service_new(8));
    auto address = Ref<GInetAddress>::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    auto socketAddress = Ref<GSocketAddress>::adopt(g_inet_socket_address_new(address.get(), 0));
    GSocketAddress* boundTo = nullptr;
    g_socket_listener_add_address(G_SOCKET_LISTENER(service.get()), socketAddress.get(), G_SOCKET_TYPE_STREAM,
                                  G_SOCKET_PROTOCOL_TCP, nullptr, &boundTo, nullptr);
    const auto bound = Ref<GSocketAddress>::adopt(boundTo);
    const guint16 port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound.get()));
    g_signal_connect(service.get(), "run", G_CALLBACK(onConnection), nullptr);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    NetworkSession network("com.example.BrindlowDownloadProbe", NetworkSettings{});
    // The loopback server is the web app's home, so its pages stay in the view.
    EngineWebEngine engine(network, WebAppAddresses{Url::parse(base + "/"), "example.net"});
    auto view = engine.makeWebView(WebConfiguration{});
    auto probe = std::make_shared<Probe>(folder);
    view->setNavigationDelegate(probe);
    GtkWidget* window = gtk_window_new();
    gtk_window_set_child(GTK_WINDOW(window), EngineWebView::of(*view)->widget());
    gtk_window_present(GTK_WINDOW(window));

    // A first page starts the web process, which can take long on a busy machine.
    bool ready = false;
    auto watch = view->observeTitle([&](std::optional<std::string> title) { ready = title == "ready"; });
    WebRequest first(*Url::parse(base + "/ready"));
    first.timeout = 300;
    view->load(first);
    while (!ready) g_main_context_iteration(nullptr, TRUE);

    // One by one, so each line belongs to one download.
    const char* paths[] = {"/short", "/complete", "/refused", "/exists", "/beside"};
    for (int i = 0; i < 5; ++i) {
        const int before = probe->ended;
        if (i % 2 == 1)
            view->startDownload(WebRequest{*Url::parse(base + paths[i])},
                                [probe](std::shared_ptr<Download> download) { download->setDelegate(probe); });
        else
            view->load(WebRequest{*Url::parse(base + paths[i])});
        bool timedOut = false;
        const guint guard = g_timeout_add_seconds(20, [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        }, &timedOut);
        while (probe->ended == before && !timedOut) g_main_context_iteration(nullptr, TRUE);
        if (!timedOut) g_source_remove(guard);
    }
    for (const std::string& file : {existing, beside}) {
        gchar* oldText = nullptr;
        g_file_get_contents(file.c_str(), &oldText, nullptr, nullptr);
        const GCharPtr old(oldText);
        std::printf("%s %s\n", file == existing ? "existing" : "beside", old ? old.get() : "-");
    }
    std::set<std::string> left;
    if (GDir* dir = g_dir_open(folder.c_str(), 0, nullptr)) {
        while (const char* name = g_dir_read_name(dir)) left.insert(name);
        g_dir_close(dir);
    }
    std::printf("left");
    for (const std::string& name : left) std::printf(" %s", name.c_str());
    std::printf("\n");
    LocalFiles().removeTree(folder);
    return 0;
}
