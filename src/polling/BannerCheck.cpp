/*
 * Finds out whether the desktop lets the app's notifications show and, if not, tells the user in a
 * sheet. checkBanners asks for the settings, stores build and state under "notifications", and for
 * a state other than "on" posts tellBannersOff to the main queue. The default "bannersToldFor"
 * holds the last build the user was told about.
 */
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Settings.h"
#include "platform/Weakly.h"
#include "polling/Announcer.h"
#include "polling/PermissionState.h"

namespace brindlow {

void Announcer::checkBanners() {
    platform_.notifications.getSettings(weakly(shared_from_this(), [](Announcer& self, NotificationSettings got) {
        const std::string build = settings().buildNumber;
        const std::string state = permissionState(got);
        self.platform_.defaults.setString("notifications", build + " " + state);
        if (state == "on") return;
        self.platform_.mainQueue.post(
            weakly(self.shared_from_this(), [build](Announcer& owner) { owner.tellBannersOff(build); }));
    }));
}

void Announcer::tellBannersOff(const std::string& build) {
    Window* window = shell_.mainWindow();
    // Leaves before "bannersToldFor" is written, so without a window, or with another sheet up, a
    // later check of the same build can still tell the user.
    if (!window || window->hasSheet()) return;
    if (platform_.defaults.string("bannersToldFor") == build) return;
    // Stored before anything shows, so a build warns at most once whatever the answer.
    platform_.defaults.setString("bannersToldFor", build);
    window->makeKeyAndOrderFront();
    platform_.app.activateIgnoringOtherApps();
    // Where the desktop has no settings panel the sheet offers no way to open it.
    const bool canOpen = platform_.notifications.hasSettingsPanel();
    std::vector<std::string> buttons;
    if (canOpen) buttons.emplace_back("Open Settings");
    buttons.emplace_back("Not now");
    const AlertSheet alert{"Brindlow can't show banners",
                           "New mail, chats and website chats won't pop up on your screen. In your desktop's "
                           "notification settings, turn on notifications and banners for Brindlow.",
                           std::move(buttons)};
    window->showAlert(alert,
                      weakly(shared_from_this(), [canOpen](Announcer& self, std::optional<std::size_t> button) {
                          // The index counts the buttons as added: with a settings panel 0 is
                          // "Open Settings", without one 0 is "Not now", hence the test of
                          // canOpen.
                          if (canOpen && button == 0U) self.platform_.notifications.openSettingsPanel();
                      }));
}

}  // namespace brindlow
