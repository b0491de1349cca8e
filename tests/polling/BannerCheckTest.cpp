/*
 * Checks how the poller reacts when the desktop will not show its banners. A check reads the
 * authorization and alert style, records the outcome for the current build under "notifications",
 * and may put a sheet on the window. The "bannersToldFor" setting holds the build that last
 * warned, which limits the sheet to one per build.
 */
#include "PollingHarness.h"

namespace brindlow::test {
namespace {

const std::string build = "202401020304";

class BannerCheck : public PollingTest {
protected:
    // The settings must be in place before checkBanners() runs. Running the loop afterwards lets
    // the posted work finish, so a test can look at the result straight away.
    void check(AuthorizationStatus status, AlertStyle style) {
        sim.notifications.settings = {status, style};
        poller->checkBanners();
        sim.loop.runPosted();
    }
};

TEST_F(BannerCheck, BannersOnAreRecordedAndNothingShows) {
    check(AuthorizationStatus::authorized, AlertStyle::banner);
    EXPECT_EQ(sim.defaults.string("notifications"), build + " on");
    EXPECT_FALSE(window->hasSheet());
}

TEST_F(BannerCheck, DeniedShowsTheSheetOncePerBuild) {
    // Denied permission outweighs the banner style, so the result is "off".
    check(AuthorizationStatus::denied, AlertStyle::banner);
    EXPECT_EQ(sim.defaults.string("notifications"), build + " off");
    EXPECT_EQ(sim.defaults.string("bannersToldFor"), build);
    ASSERT_EQ(window->sheets.size(), 1u);
    const AlertSheet& alert = window->sheets.front().alert;
    EXPECT_EQ(alert.message, "Brindlow can't show banners");
    EXPECT_EQ(alert.informative,
              "New mail, chats and website chats won't pop up on your screen. In your desktop's notification "
              "settings, turn on notifications and banners for Brindlow.");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Open Settings", "Not now"}));
    EXPECT_TRUE(window->visible);
    EXPECT_EQ(sim.app.activations, 1);

    // Button 1 is "Not now": it closes the sheet without opening the settings panel.
    ASSERT_TRUE(window->pressButton(1));
    sim.loop.runPosted();
    EXPECT_EQ(sim.notifications.settingsPanelOpened, 0);
    // The build is already marked as told, so the same denial stays quiet.
    check(AuthorizationStatus::denied, AlertStyle::banner);
    EXPECT_FALSE(window->hasSheet());
}

TEST_F(BannerCheck, NewBuildWarnsAgain) {
    // The mark belongs to another build, so it does not hold the sheet back.
    sim.defaults.setString("bannersToldFor", "202301010101");
    check(AuthorizationStatus::authorized, AlertStyle::none);
    EXPECT_EQ(sim.defaults.string("notifications"), build + " no banners");
    EXPECT_TRUE(window->hasSheet());
}

TEST_F(BannerCheck, NoSecondSheetWhileOneIsUp) {
    check(AuthorizationStatus::notDetermined, AlertStyle::none);
    // Clearing the mark leaves the open sheet as the only thing that can stop a second one. The
    // mark must then stay empty, since nothing new was shown.
    sim.defaults.setString("bannersToldFor", "");
    check(AuthorizationStatus::notDetermined, AlertStyle::none);
    EXPECT_EQ(window->sheets.size(), 1u);
    EXPECT_EQ(sim.defaults.string("bannersToldFor"), "");
}

TEST_F(BannerCheck, FirstButtonOpensTheDesktopNotificationSettings) {
    check(AuthorizationStatus::denied, AlertStyle::none);
    ASSERT_TRUE(window->pressButton(0));
    sim.loop.runPosted();
    EXPECT_EQ(sim.notifications.settingsPanelOpened, 1);
}

TEST_F(BannerCheck, WithoutTheDesktopSettingsPanelOnlyNotNowIsOffered) {
    sim.notifications.settingsPanel = false;
    check(AuthorizationStatus::denied, AlertStyle::none);
    ASSERT_EQ(window->sheets.size(), 1u);
    EXPECT_EQ(window->sheets.front().alert.buttons, std::vector<std::string>{"Not now"});
    // With "Open Settings" left out, index 0 is now "Not now", so the first button must not open
    // the panel.
    ASSERT_TRUE(window->pressButton(0));
    sim.loop.runPosted();
    EXPECT_EQ(sim.notifications.settingsPanelOpened, 0);
}

// With no window to carry the sheet the mark stays unset, so a later check can still warn.
TEST_F(BannerCheck, NoWindowNoSheetAndNothingRecordedAsTold) {
    shell->window = nullptr;
    check(AuthorizationStatus::denied, AlertStyle::none);
    EXPECT_FALSE(sim.defaults.string("bannersToldFor"));
}

}  // namespace
}  // namespace brindlow::test
