#include <string>
#include <vector>

#include "AppFixture.h"
#include "sim/SimDownload.h"

namespace brindlow {
namespace {

// After the launch the subsystems reach each other through the controller.
class Wiring : public AppFixture {
protected:
    void SetUp() override {
        launch();
        sim.loop.runPosted();
    }
};

TEST_F(Wiring, AnAttachmentPopUpStartsADownloadInTheMainView) {
    NavigationAction action;
    action.url = Url::parse("https://acme.example.net/mail/41/part/2");
    page().requestNewWindow(action);

    ASSERT_EQ(page().downloadRequests.size(), 1U);
    auto download = sim::SimDownload::make();
    ASSERT_TRUE(page().downloadStarted(0, download));
    EXPECT_EQ(download->delegate(), std::static_pointer_cast<DownloadDelegate>(app->downloads));
}

TEST_F(Wiring, AStartedLoadStopsTheSignInSwapWatch) {
    app->browserSignIn->swapWatch = sim.loop.oneShot(15, [] {});
    page().startProvisional();
    EXPECT_FALSE(app->browserSignIn->swapWatch->isValid());
}

TEST_F(Wiring, ASignInPageGoesToTheBrowserTheWaitingPageSpeaksAndTheCallbackRedeemsInTheMainView) {
    NavigationAction action;
    action.url = Url::parse("https://example.net/door/login");
    action.targetFrame = sim::mainFrame("https", "example.net");
    page().navigate(action);
    sim.loop.runPosted();
    ASSERT_EQ(sim.opener.opened.size(), 1U);
    EXPECT_EQ(page().url()->absoluteString(), "about:blank");

    page().postMessage("signIn", "open", sim::mainFrame("", ""));
    EXPECT_EQ(sim.opener.opened.size(), 2U);

    app->openUrls({*Url::parse("brindlow://signed-in?ticket=T1cket_-T1cket_-T1cket_-T1cket_-T1cket_-abc"
                               "&company=0123456789abcdef")});
    sim.loop.runPosted();
    ASSERT_FALSE(page().loads.empty());
    EXPECT_EQ(page().loads.back().url.absoluteString(), "https://example.net/door/redeem");
    EXPECT_EQ(page().loads.back().method, "POST");
}

TEST_F(Wiring, ANotificationClickLoadsThatCompanysPageAndShowsTheWindow) {
    mainWindow().userCloses();
    sim.notifications.click({{"host", "acme"}, {"path", "/chat/9"}});
    sim.loop.runPosted();

    EXPECT_TRUE(mainWindow().visible);
    ASSERT_FALSE(page().loads.empty());
    EXPECT_EQ(page().loads.back().url.absoluteString(), "https://example.net/acme/chat/9");
}

TEST_F(Wiring, MailThePageSoundedReachesThePoller) {
    page().postMessage("mailSounded", nlohmann::json::array({41}), sim::subFrame("https", "acme.example.net"));
    ASSERT_EQ(app->poller->heard.count("acme.example.net"), 1U);
    EXPECT_EQ(app->poller->heard.at("acme.example.net").front().id, 41);
}

TEST_F(Wiring, ThePollerTellsTheMainViewsPage) {
    page().scripts.clear();
    app->poller->soundedHere("acme", {7});
    EXPECT_EQ(page().scripts, std::vector<std::string>{R"(window.brindlowMailSounded?.(...["acme",[7]]))"});
}

TEST_F(Wiring, TheFirstPollAsksAboutTheShownSite) {
    ASSERT_FALSE(sim.http.requests.empty());
    EXPECT_EQ(sim.http.requests[0].url.absoluteString(), "https://app.example.com/api/new-mail?after=0&wait=");
}

}  // namespace
}  // namespace brindlow
