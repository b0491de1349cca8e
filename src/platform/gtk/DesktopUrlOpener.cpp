/*
 * Passes addresses and files to the desktop through GIO, and asks the file manager over D-Bus to
 * show a file. Paths become file URIs first, so files and addresses share one launch helper.
 * Launches and the D-Bus call are asynchronous: what must outlive the call travels as the
 * callback's user data, which the callback frees.
 */
#include "platform/gtk/DesktopUrlOpener.h"

#include <gtk/gtk.h>

#include <memory>

#include "platform/gtk/Owned.h"
#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

namespace {

using Launched = Once<void(bool)>;

void onLaunched(GObject*, GAsyncResult* result, gpointer data) {
    // Takes back what launch() released into the user data, so the object is freed once it has
    // been called.
    std::unique_ptr<Launched> launched(static_cast<Launched*>(data));
    GErrorPtr error;
    (*launched)(g_app_info_launch_default_for_uri_finish(result, error.out()) == TRUE);
}

// `launched` hears whether an application took the address: false when none is registered for it
// or it could not be started.
void launch(const std::string& uri, Launched launched = {}) {
    Ref<GAppLaunchContext> context;
    if (GdkDisplay* display = gdk_display_get_default())
        context = Ref<GAppLaunchContext>::adopt(G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
    if (!launched) {
        g_app_info_launch_default_for_uri_async(uri.c_str(), context.get(), nullptr, nullptr, nullptr);
        return;
    }
    g_app_info_launch_default_for_uri_async(uri.c_str(), context.get(), nullptr, onLaunched,
                                            std::make_unique<Launched>(std::move(launched)).release());
}

std::string fileUri(const std::string& path) {
    auto file = Ref<GFile>::adopt(g_file_new_for_path(path.c_str()));
    return takeString(g_file_get_uri(file.get()));
}

void onShown(GObject* source, GAsyncResult* result, gpointer folder) {
    GCharPtr parent(static_cast<char*>(folder));
    GErrorPtr error;
    auto reply = Ref<GVariant>::adopt(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
    // A missing reply covers any failure of the call, the ten-second timeout included.
    if (!reply && parent) launch(fileUri(parent.get()));
}

}  // namespace

void DesktopUrlOpener::open(const Url& url) {
    launch(url.absoluteString());
}

void DesktopUrlOpener::openFile(const std::string& path, Once<void(bool opened)> opened) {
    launch(fileUri(path), std::move(opened));
}

void DesktopUrlOpener::revealFile(const std::string& path) {
    // For /home/a/b.txt this is /home/a, the folder opened when the file itself cannot be shown.
    const std::string folder = takeString(g_path_get_dirname(path.c_str()));
    GDBusConnection* bus = g_application_get_default()
                               ? g_application_get_dbus_connection(g_application_get_default())
                               : nullptr;
    if (!bus) {
        launch(fileUri(folder));
        return;
    }
    const std::string uri = fileUri(path);
    // The "^as" format reads a null-terminated array and copies the strings, so these locals may
    // go once the call is made.
    const char* uris[] = {uri.c_str(), nullptr};
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, onShown, g_strdup(folder.c_str()));
}

std::optional<std::string> DesktopUrlOpener::applicationName(const Url& url) const {
    const std::string scheme(url.scheme());
    auto app = Ref<GAppInfo>::adopt(g_app_info_get_default_for_uri_scheme(scheme.c_str()));
    if (!app) return std::nullopt;
    // The name belongs to `app`, so it is copied into the result before the reference goes.
    const char* name = g_app_info_get_display_name(app.get());
    return name ? std::optional<std::string>(name) : std::nullopt;
}

}  // namespace brindlow::gtk
