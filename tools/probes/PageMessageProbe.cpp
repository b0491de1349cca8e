// Loads pages from two loopback origins in a real web view and prints every page message that
// reaches the UI process as "name|body|main|origin", and every reported link activation as
// "link|address|main|origin", one per line, then quits. The expected lines are checked by
// page-message-origins.sh, which says how many to wait for:
//   brindlow_page_message_probe LINES
// The pages post the messages that must not arrive together with those that must, so the probe
// quits a second after the last expected line (or after two minutes, whatever came).
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gtk/Owned.h"
#include "platform/gtk/PageMessageContext.h"
#include "platform/gtk/PageMessageReceiver.h"
#include "platform/gtk/Ref.h"

using namespace brindlow::gtk;

namespace {

// Two loopback servers answer through one handler, and three web views load pages into one shared
// message context, each view with its own receiver. The receivers' callbacks and the link signal
// all end in printLine, which counts lines in the global run and starts the closing timer. Page
// bodies are built at request time from this struct, so both ports must be filled in before a view
// starts loading. The loop pointer and the expected count in run must be set before the main loop
// starts dispatching.
struct Probe {
    guint topPort = 0;
    guint otherPort = 0;
};

std::string page(const Probe& probe, const char* path) {
    const std::string other = "http://localhost:" + std::to_string(probe.otherPort);
    // Left without its argument list so that each use can append one: post + "('top')" becomes a
    // full call on the emailFrame handler.
    const std::string post = "webkit.messageHandlers.emailFrame.postMessage";
    // Assigning window.origin changes only what scripts on the page read, so the message after it
    // shows which origin gets reported. stale() keeps a postMessage function from the same-origin
    // frame, moves that frame to the other origin and calls the kept function from the new onload.
    // 'stale-tried' follows in the same handler, so it is posted only if the stale call returns
    // without throwing. The link's click is cancelled, which keeps the view on this page.
    if (g_str_equal(path, "/top"))
        return "<script>" + post + "('top');\n"
               "webkit.messageHandlers.signIn.postMessage('web-page-says-sign-in');\n" + post +
               "('x'.repeat(70000));\n"
               "window.origin = 'https://forged.example.net';\n" + post + "('top-after-forged-origin');\n"
               "webkit.messageHandlers.brindlowKey.postMessage({ask: 'yes'}).then("
               "  (v) => " + post + "('resolved:' + JSON.stringify(v)), (e) => " + post + "('rejected:' + e.message));\n"
               "webkit.messageHandlers.brindlowKey.postMessage({ask: 'no'}).then("
               "  (v) => " + post + "('resolved:' + JSON.stringify(v)), (e) => " + post + "('rejected:' + e.message));\n"
               "function stale() {\n"
               "  const f = document.getElementById('same').contentWindow.webkit.messageHandlers.emailFrame.postMessage;\n"
               "  document.getElementById('same').onload = () => { f('stale-after-navigation'); " + post + "('stale-tried'); };\n"
               "  document.getElementById('same').src = '" + other + "/plain';\n"
               "}\n"
               "addEventListener('load', () => {\n"
               "  const link = document.getElementById('top-link');\n"
               "  link.addEventListener('click', (e) => e.preventDefault());\n"
               "  link.click();\n"
               "});\n"
               "</script>\n"
               "<a id='top-link' href='/nowhere#a'>top</a>\n"
               "<iframe src='" + other + "/child'></iframe>\n"
               "<iframe srcdoc=\"<script>" + post + "('srcdoc')</script>\"></iframe>\n"
               "<iframe sandbox='allow-scripts' srcdoc=\"<script>" + post + "('sandboxed')</script>\"></iframe>\n"
               "<iframe id='same' src='/same' onload='if (!window.once) { window.once = 1; stale(); }'></iframe>\n";
    // Reading parent.webkit across origins throws, and the catch turns that into 'parent-refused',
    // so the refusal leaves a line of its own. The capturing listener on the window cancels the
    // click before the link can navigate the frame.
    if (g_str_equal(path, "/child"))
        return "<a id='child-link' href='" + other + "/elsewhere'>child</a>\n"
               "<script>" + post + "('cross-origin-child');\n"
               "try { parent.webkit.messageHandlers.emailFrame.postMessage('via-parent'); } catch (e) { " + post +
               "('parent-refused'); }\n"
               "addEventListener('click', (e) => { e.preventDefault(); e.stopImmediatePropagation(); }, true);\n"
               "document.getElementById('child-link').click();</script>";
    // The parent shares this frame's origin, so the script can reach the parent's handler object
    // and post through it.
    if (g_str_equal(path, "/same"))
        return "<script>parent.webkit.messageHandlers.emailFrame.postMessage('same-origin-child-via-parent');</script>";
    // Any other path ends here, including /plain, the page stale() navigates to, which posts
    // nothing itself.
    return "<p>plain</p>";
}

// Held in a global because the GLib callback and the print functions use it without a data
// pointer. The loop is borrowed: main owns it.
struct Run {
    GMainLoop* loop = nullptr;
    long expected = 0;
    long printed = 0;
};
Run run;

// Serves both the one-second timer and the two-minute limit. Removing the source makes each timer
// fire once.
gboolean quit(gpointer) {
    g_main_loop_quit(run.loop);
    return G_SOURCE_REMOVE;
}

// Flushing after each line lets a reader on a pipe see it at once. The test is for equality, so
// the timer is armed once: with 3 expected, the third line starts it and a fourth is still printed
// without starting another. With 0 expected the count is already 1 at the first test, so only the
// two-minute limit ends the run.
void printLine(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (++run.printed == run.expected) g_timeout_add_seconds(1, quit, nullptr);
}

// The origin is joined without checking its parts, so an empty protocol and host with port 0 would
// print as "://:0".
void printMessage(const ReceivedPageMessage& m) {
    printLine(m.name + "|" + m.bodyJson + "|" + (m.isMainFrame ? "main" : "sub") + "|" + m.protocol + "://" + m.host +
              ":" + std::to_string(m.port));
}

// data points at the Probe on main's stack, which outlives the main loop. The body is a local
// string, so libsoup has to copy it before this function returns.
void onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
    const std::string body = page(*static_cast<Probe*>(data), path);
    soup_server_message_set_status(message, 200, nullptr);
    soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, body.data(), body.size());
}

// Port 0 lets the system pick a free port, which is then read back from the server's own address.
// A failure to listen aborts the process through g_error.
guint listen(SoupServer* server) {
    GErrorPtr error;
    soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, error.out());
    if (error) g_error("listen: %s", error.get()->message);
    const auto uris = adoptList<GUri>(soup_server_get_uris(server));
    return static_cast<guint>(g_uri_get_port(uris.front().get()));
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init();
    Probe probe;
    auto top = Ref<SoupServer>::adopt(soup_server_new(nullptr, nullptr));
    auto other = Ref<SoupServer>::adopt(soup_server_new(nullptr, nullptr));
    // Registering before the ports are known works because the handler gets the address of probe
    // and reads the ports only when a request comes in. The null path makes it answer for every
    // path.
    soup_server_add_handler(top.get(), nullptr, onRequest, &probe, nullptr);
    soup_server_add_handler(other.get(), nullptr, onRequest, &probe, nullptr);
    probe.topPort = listen(top.get());
    probe.otherPort = listen(other.get());

    // The context and all three receivers get this same list. The pages wait for an answer only
    // from brindlowKey, the one entry with true.
    const std::vector<PageHandlerName> handlers{{"emailFrame", false, brindlow::MessageSenders::anyFrame},
                                                {"brindlowKey", true, brindlow::MessageSenders::anyFrame},
                                                {"signIn", false, brindlow::MessageSenders::builtInPage}};
    // No home address: the probe keeps every address in the view.
    auto context = makePageMessageContext(handlers, WebAppAddresses{}, "");
    // The context can only be given while the view is being constructed, hence g_object_new with a
    // property.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), nullptr));
    // This reference is separate from the window's, so the view outlasts the window destroyed at
    // the end. The receiver is declared later and is therefore torn down before it.
    auto viewRef = Ref<WebKitWebView>::sink(view);
    GtkWidget* window = gtk_window_new();
    gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view));
    gtk_window_present(GTK_WINDOW(window));

    // The line is printed before the reply is given, so a request comes out ahead of its outcome.
    // {ask: 'yes'} contains "yes" and is resolved, {ask: 'no'} is rejected, and the page posts
    // either result back through emailFrame as a further counted line.
    PageMessageReceiver receiver(view, handlers, WebAppAddresses{}, [&](const ReceivedPageMessage& m, std::optional<PageReply> reply) {
        printMessage(m);
        if (reply) {
            if (m.bodyJson.find("yes") != std::string::npos)
                reply->resolve("{\"signed\":\"ok\"}");
            else
                reply->reject("refused here");
        }
    });

    // Link activations the extension reports, with their frame.
    g_signal_connect(view, "user-message-received", G_CALLBACK(+[](WebKitWebView*, WebKitUserMessage* message, gpointer) -> gboolean {
        // Returning FALSE leaves other messages to the remaining handlers, while TRUE below ends
        // the emission for this one.
        if (!g_str_equal(webkit_user_message_get_name(message), "brindlow.link-activated")) return FALSE;
        const char* uri = nullptr;
        gboolean main = FALSE;
        const char* protocol = nullptr;
        const char* host = nullptr;
        guint16 port = 0;
        // The "&s" strings point into the message's variant and are not freed here, so they are
        // copied into the line while the message is alive. "q" writes 16 bits, which is why port
        // is a guint16.
        g_variant_get(webkit_user_message_get_parameters(message), "(&sb&s&sq)", &uri, &main, &protocol, &host, &port);
        printLine(std::string("link|") + uri + "|" + (main ? "main" : "sub") + "|" + protocol + "://" + host + ":" +
                  std::to_string(port));
        return TRUE;
    }), nullptr);

    const std::string start = "http://127.0.0.1:" + std::to_string(probe.topPort) + "/top";
    webkit_web_view_load_uri(view, start.c_str());

    // The shell's own pages are loaded from a string: their main frame speaks with no web origin,
    // while a sandboxed frame inside one, or a data: document on top, stays unattributable.
    auto builtIn = Ref<WebKitWebView>::sink(
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), nullptr)));
    // Replies are ignored here, as this view's page posts only to emailFrame and signIn.
    PageMessageReceiver builtInReceiver(builtIn.get(), handlers, WebAppAddresses{},
                                        [](const ReceivedPageMessage& m, std::optional<PageReply>) { printMessage(m); });
    webkit_web_view_load_html(builtIn.get(),
                              "<script>webkit.messageHandlers.emailFrame.postMessage('built-in');"
                              "webkit.messageHandlers.signIn.postMessage('built-in')</script>"
                              "<iframe sandbox='allow-scripts' srcdoc=\"<script>webkit.messageHandlers.emailFrame"
                              ".postMessage('built-in-sandboxed-child')</script>\"></iframe>",
                              nullptr);
    auto dataDocument = Ref<WebKitWebView>::sink(
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), nullptr)));
    // Prints a fixed "data-view" in place of the origin, so a message that does arrive from this
    // view stands out and still counts as a line.
    PageMessageReceiver dataReceiver(dataDocument.get(), handlers, WebAppAddresses{}, [](ReceivedPageMessage m, std::optional<PageReply>) {
        printLine(m.name + "|" + m.bodyJson + "|data-view");
    });
    webkit_web_view_load_uri(dataDocument.get(),
                             "data:text/html,<script>webkit.messageHandlers.emailFrame.postMessage('data-url')</script>");
    auto loop = Ref<GMainLoop>::adopt(g_main_loop_new(nullptr, FALSE));
    run.loop = loop.get();
    // A missing or non-numeric argument gives 0, which leaves only the two-minute limit to end the
    // run.
    run.expected = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
    g_timeout_add_seconds(120, quit, nullptr);
    g_main_loop_run(loop.get());
    // The ports change from run to run, so they are printed for matching against the origins
    // above. This line bypasses printLine and is not counted.
    std::printf("ports|%u|%u\n", probe.topPort, probe.otherPort);
    gtk_window_destroy(GTK_WINDOW(window));
    return 0;
}
