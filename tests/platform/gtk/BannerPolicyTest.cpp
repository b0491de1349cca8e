#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/BannerPolicy.h"
#include "polling/PermissionState.h"

namespace brindlow::gtk {
namespace {

TEST(DesktopPolicyPath, IsTheDesktopIdLowerCasedWithDashes) {
    const std::string folder = "/org/gnome/desktop/notifications/application/";
    EXPECT_EQ(desktopPolicyPath("com.example.Brindlow"), folder + "com-example-brindlow/");
    EXPECT_EQ(desktopPolicyPath("org.Brindlow_Test..App"), folder + "org-brindlow-test-app/");
    EXPECT_EQ(desktopPolicyPath("app-9"), folder + "app-9/");
}

TEST(BannerSettings, DesktopSwitchesFirstThenTheNotificationServer) {
    struct Case {
        const char* name;
        std::optional<DesktopPolicy> policy;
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
