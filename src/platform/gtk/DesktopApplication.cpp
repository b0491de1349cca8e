#include "platform/gtk/DesktopApplication.h"

#include <webkit/webkit.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/gtk/DesktopWindow.h"
#include "platform/gtk/EngineWebView.h"
#include "platform/gtk/LauncherEntryBadge.h"
#include "platform/gtk/Owned.h"

namespace brindlow::gtk {

namespace {

// The web view a window shows: its content sits in a box, below any banner.
GtkWidget* shownWebView(GtkWidget* under) {
    if (!under || WEBKIT_IS_WEB_VIEW(under)) return under;
    for (GtkWidget* child = gtk_widget_get_first_child(under); child; child = gtk_widget_get_next_sibling(child))
        if (GtkWidget* web = shownWebView(child)) return web;
    return nullptr;
}

// Runs an editing command in whatever has the focus of a window: the page's editing commands in a
// web view, the text actions of GTK's own fields elsewhere.
void edit(GtkWindow* window, const char* webCommand, const char* textAction) {
    if (!window) return;
    GtkWidget* focus = gtk_window_get_focus(window);
    GtkWidget* web = nullptr;
    if (focus) web = WEBKIT_IS_WEB_VIEW(focus) ? focus : gtk_widget_get_ancestor(focus, WEBKIT_TYPE_WEB_VIEW);
    // A text field of the window's own takes the command; while the menu is open the focus is in the
    // menu, and the command goes to the page the window shows.
    const bool ownText = focus && !web && !gtk_widget_get_ancestor(focus, GTK_TYPE_POPOVER) &&
                         (GTK_IS_EDITABLE(focus) || GTK_IS_TEXT_VIEW(focus));
    if (ownText) {
        gtk_widget_activate_action(focus, textAction, nullptr);
        return;
    }
    if (!web) web = shownWebView(gtk_window_get_child(window));
    if (web) webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(web), webCommand);
}

}  // namespace

DesktopApplication::DesktopApplication(const std::string& appId, std::string version, GpuDrawing& drawing)
    : appId_(appId),
      version_(std::move(version)),
      drawing_(drawing),
      app_(Ref<GtkApplication>::adopt(gtk_application_new(appId.c_str(), G_APPLICATION_HANDLES_OPEN))) {
    GApplication* application = G_APPLICATION(app_.get());
    g_application_set_option_context_parameter_string(application, "[ADDRESS…]");
    g_application_set_option_context_summary(application, "The desktop app of the Brindlow shared inbox. An address "
                                                          "of the brindlow: scheme goes to the running app.");
    g_application_add_main_option(application, "version", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE,
                                  "Show the version and build number, then exit", nullptr);
    connections_.emplace_back(app_.get(), "handle-local-options", G_CALLBACK(onLocalOptions), this);
    connections_.emplace_back(app_.get(), "startup", G_CALLBACK(onStartup), this);
    connections_.emplace_back(app_.get(), "activate", G_CALLBACK(onActivate), this);
    connections_.emplace_back(app_.get(), "open", G_CALLBACK(onOpen), this);
    connections_.emplace_back(app_.get(), "shutdown", G_CALLBACK(onShutdown), this);
    showWindow_ = Ref<GSimpleAction>::adopt(g_simple_action_new("show-window", G_VARIANT_TYPE_UINT64));
    connections_.emplace_back(showWindow_.get(), "activate", G_CALLBACK(onShowWindow), this);
    g_action_map_add_action(G_ACTION_MAP(app_.get()), G_ACTION(showWindow_.get()));
}

DesktopApplication::~DesktopApplication() {
    settleActive_.stop();
    tokenLapse_.stop();
    colourScheme_.reset();
    menu_.reset();
    connections_.clear();
    if (held_) g_application_release(G_APPLICATION(app_.get()));
}

int DesktopApplication::run(int argc, char** argv) {
    // GTK takes the launcher's startup id (the activation token) from the environment when it starts;
    // a second start hands it on to the first only if GTK has started in it by then.
    gtk_init_check();
    return g_application_run(G_APPLICATION(app_.get()), argc, argv);
}

gint DesktopApplication::onLocalOptions(GApplication*, GVariantDict* options, gpointer self) {
    auto* me = static_cast<DesktopApplication*>(self);
    if (!g_variant_dict_contains(options, "version")) return -1;
    std::printf("Brindlow %s\n", me->version_.c_str());
    return 0;
}

void DesktopApplication::onStartup(GApplication* app, gpointer self) {
    auto* me = static_cast<DesktopApplication*>(self);
    // X11 names a window's class after the program: the application id, as the desktop entry's
    // StartupWMClass says, so docks group the window with its launcher. Read when the first window
    // is made.
    g_set_prgname(me->appId_.c_str());
    me->drawing_.decide(gdk_display_get_default());
    if (me->launch_) std::exchange(me->launch_, {})();
    // Before any window is made, so none shows in the wrong style first.
    me->colourScheme_ = std::make_unique<PortalColourScheme>(g_application_get_dbus_connection(app));
    auto delegate = me->delegate_.lock();
    if (!delegate) return;
    delegate->applicationDidFinishLaunching();
    // Hidden windows keep the application running anyway; the hold makes the answer explicit.
    if (!delegate->applicationShouldTerminateAfterLastWindowClosed() && !me->held_) {
        g_application_hold(G_APPLICATION(me->app_.get()));
        me->held_ = true;
    }
}

void DesktopApplication::onActivate(GApplication*, gpointer self) {
    auto* me = static_cast<DesktopApplication*>(self);
    auto delegate = me->delegate_.lock();
    if (!delegate) return;
    me->takeLaunchToken();
    const bool visible = std::any_of(me->windows_.begin(), me->windows_.end(),
                                     [](DesktopWindow* w) { return w->isVisible(); });
    delegate->applicationShouldHandleReopen(visible);
}

void DesktopApplication::onOpen(GApplication*, GFile** files, gint count, const char*, gpointer self) {
    auto* me = static_cast<DesktopApplication*>(self);
    std::vector<Url> urls;
    for (gint i = 0; i < count; ++i) {
        const std::string uri = takeString(g_file_get_uri(files[i]));
        if (auto url = Url::parse(uri)) urls.push_back(std::move(*url));
    }
    if (urls.empty()) return;
    me->takeLaunchToken();
    if (auto delegate = me->delegate_.lock()) delegate->openUrls(urls);
}

void DesktopApplication::takeLaunchToken() {
    // GTK keeps the startup id (on Wayland the activation token) the start handed over with this
    // activation on the display; it is only used if a window is brought forward for it.
    GdkDisplay* display = gdk_display_get_default();
    const char* token = display ? gdk_display_get_startup_notification_id(display) : nullptr;
    if (token && *token) useActivationToken(token);
}

void DesktopApplication::useActivationToken(const std::string& token) {
    activationToken_ = token;
    // After whatever the events waiting now do with it: the core's own answers run at default priority.
    tokenLapse_.idle([this] { activationToken_.reset(); }, G_PRIORITY_LOW);
}

std::optional<std::string> DesktopApplication::takeActivationToken() {
    tokenLapse_.stop();
    return std::exchange(activationToken_, std::nullopt);
}

void DesktopApplication::onShutdown(GApplication*, gpointer self) {
    auto* me = static_cast<DesktopApplication*>(self);
    for (DesktopWindow* window : me->windows_) window->saveFrame();
}

void DesktopApplication::activateIgnoringOtherApps() {
    DesktopWindow* front = activeWindow();
    // Windows put away by "Hide" come back with the application, behind the one in front.
    for (DesktopWindow* window : std::exchange(hiddenByHide_, {}))
        if (window != front && !window->isVisible()) window->makeKeyAndOrderFront();
    if (front && front->isVisible()) front->makeKeyAndOrderFront();
}

void DesktopApplication::hide() {
    for (DesktopWindow* window : windows_) {
        if (!window->isVisible()) continue;
        hiddenByHide_.push_back(window);
        window->orderOut();
    }
}

bool DesktopApplication::isActive() const {
    return std::any_of(windows_.begin(), windows_.end(), [](DesktopWindow* w) { return w->isKey(); });
}

void DesktopApplication::terminate() {
    g_application_quit(G_APPLICATION(app_.get()));
}

void DesktopApplication::setBadgeCount(std::int64_t count) {
    if (!badge_) {
        GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_.get()));
        if (!bus) return;
        badge_ = std::make_unique<LauncherEntryBadge>(bus, "application://" + appId_ + ".desktop");
    }
    badge_->setCount(count);
}

StandardActions DesktopApplication::standardActions() {
    auto active = [this] {
        DesktopWindow* window = activeWindow();
        return window ? window->get() : nullptr;
    };
    StandardActions actions;
    actions[MenuAction::about] = [this, active] {
        gtk_show_about_dialog(active(), "program-name", "Brindlow", "logo-icon-name", appId_.c_str(), "version",
                              version_.c_str(), "comments", "The desktop app of the Brindlow shared inbox.",
                              "license-type", GTK_LICENSE_MIT_X11, nullptr);
    };
    actions[MenuAction::quit] = [this] { terminate(); };
    actions[MenuAction::closeWindow] = [this] {
        if (DesktopWindow* window = activeWindow()) window->performClose();
    };
    actions[MenuAction::minimize] = [active] {
        if (GtkWindow* window = active()) gtk_window_minimize(window);
    };
    actions[MenuAction::zoom] = [active] {
        GtkWindow* window = active();
        if (!window) return;
        if (gtk_window_is_maximized(window))
            gtk_window_unmaximize(window);
        else
            gtk_window_maximize(window);
    };
    actions[MenuAction::fullScreen] = [active] {
        GtkWindow* window = active();
        if (!window) return;
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
        const bool full = surface && GDK_IS_TOPLEVEL(surface) &&
                          (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_FULLSCREEN);
        if (full)
            gtk_window_unfullscreen(window);
        else
            gtk_window_fullscreen(window);
    };
    actions[MenuAction::undo] = [active] { edit(active(), WEBKIT_EDITING_COMMAND_UNDO, "text.undo"); };
    actions[MenuAction::redo] = [active] { edit(active(), WEBKIT_EDITING_COMMAND_REDO, "text.redo"); };
    actions[MenuAction::cut] = [active] { edit(active(), WEBKIT_EDITING_COMMAND_CUT, "clipboard.cut"); };
    actions[MenuAction::copy] = [active] { edit(active(), WEBKIT_EDITING_COMMAND_COPY, "clipboard.copy"); };
    actions[MenuAction::paste] = [active] { edit(active(), WEBKIT_EDITING_COMMAND_PASTE, "clipboard.paste"); };
    actions[MenuAction::pasteAndMatchStyle] = [active] {
        edit(active(), WEBKIT_EDITING_COMMAND_PASTE_AS_PLAIN_TEXT, "clipboard.paste");
    };
    actions[MenuAction::selectAll] = [active] { edit(active(), WEBKIT_EDITING_COMMAND_SELECT_ALL, "selection.select-all"); };
    actions[MenuAction::hide] = [this] { hide(); };
    // Hiding the other applications, or showing them all, means nothing on this desktop: those items
    // are left out.
    return actions;
}

void DesktopApplication::installMainMenu(const MainMenu& menu) {
    menu_.reset();
    menu_ = std::make_unique<MenuBar>(app_.get(), menu, standardActions());
    refreshWindowList();
}

std::shared_ptr<MenuItemHandle> DesktopApplication::mainMenuItem(MenuAction action) {
    return menu_ ? menu_->item(action) : nullptr;
}

std::unique_ptr<Window> DesktopApplication::makeWindow(const WindowSpec& spec, WebView& content) {
    EngineWebView* engine = EngineWebView::of(content);
    return std::make_unique<DesktopWindow>(*this, spec, engine ? engine->widget() : nullptr);
}

DesktopWindow* DesktopApplication::activeWindow() const {
    GtkWindow* active = gtk_application_get_active_window(app_.get());
    const auto found = std::find_if(windows_.begin(), windows_.end(), [&](DesktopWindow* w) { return w->get() == active; });
    if (found != windows_.end()) return *found;
    return windows_.empty() ? nullptr : windows_.front();
}

void DesktopApplication::windowAdded(DesktopWindow* window) {
    windows_.push_back(window);
    refreshWindowList();
}

void DesktopApplication::windowRemoved(DesktopWindow* window) {
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    hiddenByHide_.erase(std::remove(hiddenByHide_.begin(), hiddenByHide_.end(), window), hiddenByHide_.end());
    refreshWindowList();
}

void DesktopApplication::windowChanged(DesktopWindow*) {
    refreshWindowList();
    const bool nowActive = isActive();
    if (nowActive && !active_) {
        active_ = true;
        if (auto delegate = delegate_.lock()) delegate->applicationDidBecomeActive();
        return;
    }
    // Focus moving between two of our windows passes through a moment with neither active: only a
    // lasting loss of focus makes the application inactive.
    if (!nowActive && active_ && !settleActive_.pending())
        settleActive_.after(std::chrono::milliseconds(250), [this] {
            if (!isActive()) active_ = false;
        });
}

void DesktopApplication::refreshWindowList() {
    GMenu* section = menu_ ? menu_->windowsSection() : nullptr;
    if (!section) return;
    g_menu_remove_all(section);
    for (DesktopWindow* window : windows_) {
        if (!window->isVisible()) continue;
        const std::string title = window->title();
        auto item = Ref<GMenuItem>::adopt(g_menu_item_new(title.c_str(), nullptr));
        g_menu_item_set_action_and_target_value(item.get(), "app.show-window",
                                                g_variant_new_uint64(reinterpret_cast<std::uintptr_t>(window)));
        g_menu_append_item(section, item.get());
    }
}

void DesktopApplication::onShowWindow(GSimpleAction*, GVariant* parameter, gpointer self) {
    auto* me = static_cast<DesktopApplication*>(self);
    const auto wanted = static_cast<std::uintptr_t>(g_variant_get_uint64(parameter));
    for (DesktopWindow* window : me->windows_)
        if (reinterpret_cast<std::uintptr_t>(window) == wanted) window->makeKeyAndOrderFront();
}

}  // namespace brindlow::gtk
