#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "platform/Weakly.h"
#include "polling/PermissionState.h"

namespace brindlow {

void AppDelegate::checkBanners() {
    platform.notifications.getSettings(weakly(shared_from_this(), [](AppDelegate& self, NotificationSettings got) {
        const std::string build = settings().buildNumber;
        const std::string state = permissionState(got);
        self.platform.defaults.setString("notifications", build + " " + state);
        if (state == "on") return;
        self.platform.mainQueue.post(
            weakly(self.shared_from_this(), [build](AppDelegate& owner) { owner.tellBannersOff(build); }));
    }));
}

void AppDelegate::tellBannersOff(const std::string& build) {
    if (!window || window->hasSheet()) return;
    if (platform.defaults.string("bannersToldFor") == build) return;
    // Stored before anything shows, so a build warns at most once whatever the answer.
    platform.defaults.setString("bannersToldFor", build);
    window->makeKeyAndOrderFront();
    platform.app.activateIgnoringOtherApps();
    // Where the desktop has no settings panel the sheet offers no way to open it.
    const bool canOpen = platform.notifications.hasSettingsPanel();
    std::vector<std::string> buttons;
    if (canOpen) buttons.emplace_back("Open System Settings");
    buttons.emplace_back("Not now");
    const AlertSheet alert{"Brindlow can't show banners",
                           "New mail, chats and website chats won't pop up on your screen. In System Settings, turn on "
                           "Allow notifications for Brindlow and choose Banners.",
                           std::move(buttons)};
    window->showAlert(alert,
                      weakly(shared_from_this(), [canOpen](AppDelegate& self, std::optional<std::size_t> button) {
                          if (canOpen && button == 0u)
                              self.platform.notifications.openSettingsPanel();
                      }));
}

}  // namespace brindlow
