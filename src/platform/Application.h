#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/Url.h"
#include "platform/Menu.h"
#include "platform/Window.h"

namespace brindlow {

class WebView;

// The application's events, on the main thread.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching() = 0;
    virtual bool applicationShouldTerminateAfterLastWindowClosed() = 0;
    // The user asked for the application again (its launcher icon, a second start).
    virtual bool applicationShouldHandleReopen(bool hasVisibleWindows) = 0;
    virtual void applicationDidBecomeActive() = 0;
    // Addresses of the application's own scheme handed over by the system, in order.
    virtual void openUrls(const std::vector<Url>& urls) = 0;
};

// The application object and its window system.
class Application {
public:
    virtual ~Application() = default;
    virtual void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) = 0;

    virtual void activateIgnoringOtherApps() = 0;
    virtual bool isActive() const = 0;
    // The platform's normal quit.
    virtual void terminate() = 0;
    // The count on the launcher icon; 0 clears it.
    virtual void setBadgeCount(std::int64_t count) = 0;

    virtual void installMainMenu(const MainMenu& menu) = 0;
    // The live item of the installed menu that carries `action`; null when there is none.
    virtual std::shared_ptr<MenuItemHandle> mainMenuItem(MenuAction action) = 0;

    // Makes a window (not yet shown) whose content is `content`.
    virtual std::unique_ptr<Window> makeWindow(const WindowSpec& spec, WebView& content) = 0;
};

}  // namespace brindlow
