/*
 * Checks that the launched subsystems are connected to each other, by causing an event at one end
 * and reading its effect at the other. Events enter through the simulated page, notifications,
 * HTTP client and confirmation prompt, and effects appear in the app's parts or in sim's records.
 * Much of the work is posted to the loop, so a test has to call runPosted, or advance for timed
 * work, before it reads the result. The second fixture, HeardMail, runs one longer mail scenario
 * over four combinations of address form and polling mode.
 */
#include <ostream>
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
        // Runs what the launch posted, so that the tests begin with that work done.
        sim.loop.runPosted();
    }
};

TEST_F(Wiring, AnAttachmentPopUpStartsADownloadInTheMainView) {
    NavigationAction action;
    action.url = Url::parse("https://acme.example.net/mail/41/part/2");
    action.sourceFrame = sim::mainFrame("https", "acme.example.net");
    page().requestNewWindow(action);

    ASSERT_EQ(page().downloadRequests.size(), 1U);
    auto download = sim::SimDownload::make();
    ASSERT_TRUE(page().downloadStarted(0, download));
    // The app's own downloads object has to be the one that hears about the download; the cast
    // only gives it the interface's pointer type.
    EXPECT_EQ(download->delegate(), std::static_pointer_cast<DownloadDelegate>(app->downloads()));
}

TEST_F(Wiring, AStartedLoadStopsTheSignInSwapWatch) {
    app->browserSignIn()->watchSwap();
    page().startProvisional();
    EXPECT_FALSE(app->browserSignIn()->swapWatch()->isValid());
}

TEST_F(Wiring, ACallLinkOpensACallWindowAndSigningOutClosesIt) {
    NavigationAction click;
    click.url = Url::parse("https://acme.example.net/call/0123456789abcdef/room-1");
    click.linkActivated = true;
    click.targetFrame = sim::mainFrame("https", "acme.example.net");
    // The main view must stay on its page, so the navigation is cancelled there and the call gets
    // a window of its own.
    EXPECT_EQ(page().navigate(click)->value, ActionPolicy::cancel);
    ASSERT_EQ(app->calls()->calls().size(), 1U);
    // The main window was made first and has index 0, so the call window is number 1.
    sim::SimWindow& call = *sim.app.window(1);
    EXPECT_TRUE(call.visible);

    NavigationAction signOut;
    signOut.url = Url::parse("https://acme.example.net/door/sign-out");
    signOut.targetFrame = sim::mainFrame("https", "acme.example.net");
    EXPECT_EQ(page().navigate(signOut)->value, ActionPolicy::allow);
    EXPECT_TRUE(call.closed);
    // The window closes at once, but the entry in calls() may go later, so the loop is moved on
    // before the list is checked.
    sim.loop.advance(2);
    EXPECT_TRUE(app->calls()->calls().empty());
}

TEST_F(Wiring, ASignInPageGoesToTheBrowserTheWaitingPageSpeaksAndTheCallbackRedeemsInTheMainView) {
    NavigationAction action;
    action.url = Url::parse("https://example.net/door/login");
    action.targetFrame = sim::mainFrame("https", "example.net");
    page().navigate(action);
    sim.loop.runPosted();
    ASSERT_EQ(sim.opener.opened.size(), 1U);
    // The main view does not load the login address; it shows the built-in waiting page while the
    // browser has it.
    EXPECT_EQ(page().url()->absoluteString(), "about:blank");

    // The waiting page is about:blank, hence the frame with an empty scheme and host. Its message
    // opens the browser a second time.
    page().postMessage("signIn", "open", sim::mainFrame("", ""));
    EXPECT_EQ(sim.opener.opened.size(), 2U);

    app->openUrls({*Url::parse("brindlow://signed-in?ticket=T1cket_-T1cket_-T1cket_-T1cket_-T1cket_-abc"
                               "&company=0123456789abcdef")});
    sim.loop.runPosted();
    ASSERT_FALSE(page().loads.empty());
    // The expected address has no query, so the ticket from the callback must not show up in it.
    EXPECT_EQ(page().loads.back().url.absoluteString(), "https://example.net/door/redeem");
    EXPECT_EQ(page().loads.back().method, "POST");
}

TEST_F(Wiring, ANotificationClickLoadsThatCompanysPageAndShowsTheWindow) {
    mainWindow().userCloses();
    // The host and path of the click are joined below the main domain: "acme" and "/chat/9" give
    // /acme/chat/9.
    sim.notifications.click({{"host", "acme"}, {"path", "/chat/9"}});
    sim.loop.runPosted();

    EXPECT_TRUE(mainWindow().visible);
    ASSERT_FALSE(page().loads.empty());
    EXPECT_EQ(page().loads.back().url.absoluteString(), "https://example.net/acme/chat/9");
}

TEST_F(Wiring, MailThePageSoundedReachesThePoller) {
    // The message comes from a sub-frame, and the poller files the ids under the host of that
    // frame's origin.
    page().postMessage("mailSounded", nlohmann::json::array({41}), sim::subFrame("https", "acme.example.net"));
    ASSERT_EQ(app->poller()->heard().count("acme.example.net"), 1U);
    EXPECT_EQ(app->poller()->heard().at("acme.example.net").front().id, 41);
}

TEST_F(Wiring, ThePollerTellsTheMainViewsPage) {
    // Drops the scripts already recorded, so that the comparison below sees this call's script
    // alone.
    page().scripts.clear();
    app->poller()->soundedHere("acme", {7});
    // The ?. makes the call do nothing on a page without that function, and the spread turns the
    // list into two arguments, "acme" and [7].
    EXPECT_EQ(page().scripts, std::vector<std::string>{R"(window.brindlowMailSounded?.(...["acme",[7]]))"});
}

TEST_F(Wiring, AKeyRequestOfThePageIsConfirmedOnTheMainWindowAndAnswered) {
    auto reply = page().postMessageWithReply("brindlowKey", {{"action", "enroll"}}, sim::mainFrame("https", "example.net"));
    ASSERT_EQ(sim.ownerConfirmation.shown.size(), 1U);
    EXPECT_EQ(sim.ownerConfirmation.shown[0].window, &mainWindow());
    // The reply needs two steps in this order: the owner's consent, then the background work that
    // consent sets off.
    sim.ownerConfirmation.answer(true);
    sim.background.runAll();
    ASSERT_TRUE(reply->answered);
    ASSERT_TRUE(reply->value.value);
    EXPECT_EQ((*reply->value.value)["kind"], "mac");
}

TEST_F(Wiring, TheFirstPollAsksAboutTheShownSite) {
    std::vector<std::string> asked;
    for (const auto& request : sim.http.requests) asked.push_back(request.url.absoluteString());
    // Contains compares whole elements, so the address must match exactly, with its empty wait,
    // while other requests of the launch may stand beside it.
    EXPECT_THAT(asked, ::testing::Contains("https://app.example.com/api/new-mail?after=0&wait="));
}

TEST_F(Wiring, TheUpdateCheckUsesTheSharedClientAndItsClickOpensTheInstaller) {
    EXPECT_EQ(sim.http.clientsMade, 1);
    EXPECT_TRUE(sim.http.answer(sim::SimHttp::ok(R"({"build":"209901010000"})"), "https://www.example.org/"));
    sim.loop.runPosted();
    EXPECT_FALSE(sim.app.item(MenuAction::update)->hidden());
    ASSERT_EQ(sim.notifications.added.size(), 1U);

    // Clicks with the data the notification was posted with, so what is written there must be
    // enough to find the installer.
    sim.notifications.click(sim.notifications.added[0].userInfo);
    sim.loop.runPosted();
    ASSERT_EQ(sim.opener.opened.size(), 1U);
    EXPECT_EQ(sim.opener.opened[0].absoluteString(), "https://www.example.org/download/Brindlow.dmg");
}

// The page sounds a mail and says so; the shell's notification of that mail is then quiet, whichever
// address form the company page has and whichever mode the poller is in.
struct HeardCase {
    const char* name;
    std::string page;        // the company page shown
    std::string pageOrigin;  // the host of its origin
    // When true, one request to the notices endpoint covers the companies; when false, that
    // endpoint answers 404 and the poller asks the shown company's new-mail address instead.
    bool acrossCompanies;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const HeardCase& c, std::ostream* out) { *out << c.name; }

class HeardMail : public AppFixture, public ::testing::WithParamInterface<HeardCase> {};

TEST_P(HeardMail, MailThePageSoundedIsAnnouncedQuietly) {
    const HeardCase& c = GetParam();
    launch();
    sim.loop.runPosted();
    while (sim.http.answer(HttpReply{500, "", std::nullopt})) sim.loop.runPosted();  // the launch's own checks
    page().show(c.page);
    app->poller()->tick();
    sim.loop.runPosted();
    if (!c.acrossCompanies) {
        // Without the notices endpoint the shown company is polled on its own.
        ASSERT_TRUE(sim.http.answer(HttpReply{404, "", std::nullopt}, "https://example.net/api/notices"));
        sim.loop.runPosted();
        app->poller()->tick();
        sim.loop.runPosted();
    }
    // The first reply carries a position and no mail, so the poller has a starting point and
    // nothing to announce yet.
    const std::string primed =
        c.acrossCompanies
            ? R"({"companies":[{"id":"c1","host":"acme","state":"ok","mail":{"state":"ok","next":10}}]})"
            : R"({"next":10})";
    const std::string news =
        c.acrossCompanies
            ? R"({"companies":[{"id":"c1","host":"acme","state":"ok","mail":{"state":"ok","next":11,"items":[{"id":41,"who":"Jo"}]}}]})"
            : R"({"next":11,"items":[{"id":41,"who":"Jo"}]})";
    // The single-site address is the same for both address forms: a page at example.net/acme/ also
    // leads to the host acme.example.net.
    const std::string endpoint = c.acrossCompanies ? "https://example.net/api/notices" : "https://acme.example.net/api/new-mail";
    ASSERT_TRUE(sim.http.answer(HttpReply{200, primed, std::nullopt}, endpoint));
    sim.loop.runPosted();

    FrameInfo frame = sim::mainFrame("https", c.pageOrigin);
    frame.request = Url::parse(c.page);
    // Sent between the two polls, so that id 41 is already known as heard when the second reply
    // delivers it.
    page().postMessage("mailSounded", nlohmann::json::array({41}), frame);

    app->poller()->tick();
    sim.loop.runPosted();
    ASSERT_TRUE(sim.http.answer(HttpReply{200, news, std::nullopt}, endpoint));
    sim.loop.runPosted();

    // The mail is still announced; having been heard takes away only the sound.
    ASSERT_EQ(sim.notifications.added.size(), 1U);
    EXPECT_EQ(sim.notifications.added[0].title, "Jo");
    EXPECT_FALSE(sim.notifications.added[0].sound);
}

INSTANTIATE_TEST_SUITE_P(
    BothAddressFormsInBothModes, HeardMail,
    ::testing::Values(HeardCase{"CompanySiteAcrossCompanies", "https://acme.example.net/mail/", "acme.example.net", true},
                      HeardCase{"BareDomainAcrossCompanies", "https://example.net/acme/mail/", "example.net", true},
                      HeardCase{"CompanySiteSingleSite", "https://acme.example.net/mail/", "acme.example.net", false},
                      HeardCase{"BareDomainSingleSite", "https://example.net/acme/mail/", "example.net", false}),
    [](const ::testing::TestParamInfo<HeardCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace brindlow
