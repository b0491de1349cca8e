/*
 * Checks the two steps behind the banner setting: turning an application id into the path of that
 * application's notification switches, and folding those switches and the notification server's
 * answer into one state. Both tests run tables of plain values through the functions, so they need
 * no desktop, bus or server.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/BannerPolicy.h"
#include "polling/PermissionState.h"

namespace brindlow::gtk {
namespace {

// The desktop shell's own rule: lower-case, every character outside a-z, 0-9 and "-" becomes "-",
// then every run of "-" becomes one.
TEST(DesktopPolicyPath, IsTheDesktopIdLowerCasedWithDashesAndNoRunOfThem) {
    struct Case {
        const char* name;
        const char* appId;
        const char* label;
    };
    // Runs are closed up after the replacement, not before: "My_-App" becomes "my_-app", then
    // "my--app", then "my-app".
    const std::vector<Case> cases{
        {"dots", "com.example.Brindlow", "com-example-brindlow"},
        {"underscore beside a dash", "org.example.My_-App", "org-example-my-app"},
        {"two dots", "org.Brindlow_Test..App", "org-brindlow-test-app"},
        {"dashes and digits kept", "app-9", "app-9"},
        {"a run of dashes as written", "org.example--app", "org-example-app"},
        {"upper case only", "ORG.EXAMPLE.APP", "org-example-app"},
        {"leading and trailing marks stay one dash", "_org.app_", "-org-app-"},
    };
    const std::string folder = "/org/gnome/desktop/notifications/application/";
    for (const Case& c : cases) EXPECT_EQ(desktopPolicyPath(c.appId), folder + c.label + "/") << c.name;
}

TEST(BannerSettings, DesktopSwitchesFirstThenTheNotificationServer) {
    struct Case {
        const char* name;
        // Empty when no switches were read; otherwise the first flag is for notifications and the
        // second for banners.
        std::optional<DesktopPolicy> policy;
        // Empty means no answer at all, which gives "unknown"; false is an answer and gives "off",
        // unless a switch has already decided.
        std::optional<bool> server;
        const char* state;
    };
    const std::vector<Case> cases{
        {"switches on, server answers", DesktopPolicy{true, true}, true, "on"},
        {"no switches, server answers", std::nullopt, true, "on"},
        {"notifications switched off", DesktopPolicy{false, true}, true, "off"},
        {"switched off also hides banners", DesktopPolicy{false, false}, true, "off"},
        {"banners switched off", DesktopPolicy{true, false}, true, "no banners"},
        {"banners off without a server", DesktopPolicy{true, false}, false, "no banners"},
        {"switches on, no server", DesktopPolicy{true, true}, false, "off"},
        {"no switches, no server", std::nullopt, false, "off"},
        {"no session bus", std::nullopt, std::nullopt, "unknown"},
    };
    for (const Case& c : cases) EXPECT_EQ(permissionState(bannerSettings(c.policy, c.server)), c.state) << c.name;
}

}  // namespace
}  // namespace brindlow::gtk
