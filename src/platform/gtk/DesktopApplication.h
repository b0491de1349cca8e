#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/gtk/GpuDrawing.h"
#include "platform/gtk/MainLoopSource.h"
#include "platform/gtk/MenuBar.h"
#include "platform/gtk/PortalColourScheme.h"
#include "platform/gtk/Ref.h"
#include "platform/gtk/SignalConnection.h"

namespace brindlow::gtk {

class DesktopWindow;
class LauncherEntryBadge;

// The GtkApplication behind the core's Application contract: one instance per user (a second start
// hands its addresses to the first, also over D-Bus activation), a menu bar, the launcher badge and
// the window list. Its windows follow the desktop's light or dark style. `--version` prints
// `version` and ends the start.
class DesktopApplication final : public Application {
public:
    DesktopApplication(const std::string& appId, std::string version, GpuDrawing& drawing);
    DesktopApplication(const DesktopApplication&) = delete;
    DesktopApplication& operator=(const DesktopApplication&) = delete;
    ~DesktopApplication() override;

    GtkApplication* get() const { return app_.get(); }
    // Makes the rest of the application (the platform, the controller, which then becomes the
    // delegate): run once at start-up, only in the instance that goes on running. A start that finds
    // one running hands over to it and ends without it, so it starts no engine process.
    void setLauncher(std::function<void()> launch) { launch_ = std::move(launch); }
    // Runs the main loop until the application quits; answers the process exit status.
    int run(int argc, char** argv);

    void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) override { delegate_ = std::move(delegate); }
    void activateIgnoringOtherApps() override;
    bool isActive() const override;
    void terminate() override;
    void setBadgeCount(std::int64_t count) override;
    void installMainMenu(const MainMenu& menu) override;
    std::shared_ptr<MenuItemHandle> mainMenuItem(MenuAction action) override;
    std::unique_ptr<Window> makeWindow(const WindowSpec& spec, WebView& content) override;

    // A token from what the user acted on (a notification, a second start) that lets the next window
    // brought forward come to the front: Wayland raises a window only with one. It lapses once the
    // events now waiting have been handled.
    void useActivationToken(const std::string& token);
    std::optional<std::string> takeActivationToken();

    // Kept up to date by the windows themselves.
    void windowAdded(DesktopWindow* window);
    void windowRemoved(DesktopWindow* window);
    void windowChanged(DesktopWindow* window);

private:
    static gint onLocalOptions(GApplication* app, GVariantDict* options, gpointer self);
    static void onStartup(GApplication* app, gpointer self);
    static void onActivate(GApplication* app, gpointer self);
    static void onOpen(GApplication* app, GFile** files, gint count, const char* hint, gpointer self);
    static void onShutdown(GApplication* app, gpointer self);
    static void onShowWindow(GSimpleAction* action, GVariant* parameter, gpointer self);
    // The start that asked for this activation handed over its startup id, if it had one.
    void takeLaunchToken();
    void hide();

    StandardActions standardActions();
    DesktopWindow* activeWindow() const;
    void refreshWindowList();

    std::string appId_;
    std::string version_;
    GpuDrawing& drawing_;
    std::function<void()> launch_;
    Ref<GtkApplication> app_;
    std::weak_ptr<ApplicationDelegate> delegate_;
    std::unique_ptr<MenuBar> menu_;
    std::unique_ptr<PortalColourScheme> colourScheme_;
    // Made with the first count, once the application is on the bus.
    std::unique_ptr<LauncherEntryBadge> badge_;
    Ref<GSimpleAction> showWindow_;
    std::vector<DesktopWindow*> windows_;
    bool active_ = false;
    bool held_ = false;
    MainLoopSource settleActive_;
    std::optional<std::string> activationToken_;
    MainLoopSource tokenLapse_;
    // The windows "Hide" put away, shown again when the application is brought back.
    std::vector<DesktopWindow*> hiddenByHide_;
    std::vector<SignalConnection> connections_;
};

}  // namespace brindlow::gtk
