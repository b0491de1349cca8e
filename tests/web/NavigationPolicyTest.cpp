#include <gtest/gtest.h>

#include "sim/SimDownload.h"
#include "web/MainViewFixture.h"

namespace brindlow::test {
namespace {

using NavigationPolicy = MainView;

NavigationAction mainFrameAction(const std::string& address, bool link = true) {
    NavigationAction action;
    action.url = Url::parse(address);
    action.linkActivated = link;
    action.targetFrame = FrameInfo{true, {}, std::nullopt};
    return action;
}

NavigationAction popUp(const std::string& address) {
    NavigationAction action;
    action.url = Url::parse(address);
    action.linkActivated = true;
    return action;
}

TEST_F(NavigationPolicy, EveryActionIsAnsweredExactlyOnce) {
    for (const char* address : {"https://app.example.com/", "https://elsewhere.example.org/", "about:blank",
                                "https://acme.example.net/call/0123456789abcdef/room-1", "ftp://x.example.org/"}) {
        const auto answer = page().navigate(mainFrameAction(address));
        EXPECT_EQ(answer->times, 1) << address;
    }
}

TEST_F(NavigationPolicy, OutsidePagesGoToTheSystemAndThePageStays) {
    for (const char* address : {"https://elsewhere.example.org/a", "mailto:help@example.org", "tel:+15550100"}) {
        const auto answer = page().navigate(mainFrameAction(address));
        EXPECT_EQ(answer->value, ActionPolicy::cancel) << address;
        ASSERT_FALSE(sim.opener.opened.empty()) << address;
        EXPECT_EQ(sim.opener.opened.back().absoluteString(), address);
    }
    EXPECT_EQ(sim.opener.opened.size(), 3U);
    EXPECT_TRUE(page().loads.empty());
}

TEST_F(NavigationPolicy, AnOutsidePageInAnIframeLoadsThereAndNothingOpens) {
    NavigationAction action = mainFrameAction("https://elsewhere.example.org/widget");
    action.targetFrame->isMainFrame = false;
    EXPECT_EQ(page().navigate(action)->value, ActionPolicy::allow);
    EXPECT_TRUE(sim.opener.opened.empty());
}

TEST_F(NavigationPolicy, ResponseTurnedIntoADownloadGetsTheControllerAsDelegate) {
    NavigationResponse response;
    response.isHttp = true;
    response.canShowMIMEType = true;
    response.headers = {{"Content-Disposition", "attachment; filename=\"a.pdf\""}};
    EXPECT_EQ(page().respond(response)->value, ResponsePolicy::download);

    auto download = sim::SimDownload::make(Url::parse("https://acme.example.net/files/a.pdf"));
    page().becomeDownload(download);
    EXPECT_EQ(download->delegate(), std::static_pointer_cast<DownloadDelegate>(app));
}

TEST_F(NavigationPolicy, ProvisionalNavigationStopsTheSwapWatchAndKeepsTheTimer) {
    int fired = 0;
    app->swapWatch = sim.loop.oneShot(15, [&fired] { ++fired; });
    page().startProvisional();
    ASSERT_NE(app->swapWatch, nullptr);
    EXPECT_FALSE(app->swapWatch->isValid());
    sim.loop.advance(20);
    EXPECT_EQ(fired, 0);
}

TEST_F(NavigationPolicy, ProvisionalNavigationWithoutASwapWatchChangesNothing) {
    page().startProvisional();
    EXPECT_EQ(app->swapWatch, nullptr);
}

TEST_F(NavigationPolicy, AttachmentPartPopUpStartsOneDownloadWithDownloadOne) {
    const std::string part = "https://acme.example.net/mail/41/part/2?n=1";
    page().requestNewWindow(popUp(part));

    ASSERT_EQ(page().downloadRequests.size(), 1U);
    EXPECT_EQ(page().downloadRequests[0].url.absoluteString(), part + "&download=1");
    EXPECT_EQ(page().downloadRequests[0].timeout, 60);
    EXPECT_EQ(page().downloadRequests[0].cachePolicy, CachePolicy::useProtocol);

    auto download = sim::SimDownload::make(Url::parse(part + "&download=1"));
    ASSERT_TRUE(page().downloadStarted(0, download));
    EXPECT_EQ(download->delegate(), std::static_pointer_cast<DownloadDelegate>(app));
    ASSERT_EQ(app->fetching.count(part), 1U);
    EXPECT_EQ(app->fetching[part], download);
    EXPECT_EQ(app->openWhenDone[download->identity()], part);

    // A second click while the first download runs starts nothing new.
    page().requestNewWindow(popUp(part));
    EXPECT_EQ(page().downloadRequests.size(), 1U);
    EXPECT_EQ(app->fetching.size(), 1U);
    EXPECT_EQ(app->openWhenDone.size(), 1U);
}

TEST_F(NavigationPolicy, PopUpsNeverLoadInTheMainViewAndOnlyOutsideOnesOpen) {
    page().requestNewWindow(popUp("https://acme.example.net/mail/7"));
    page().requestNewWindow(popUp("https://app.example.com/"));
    NavigationAction noAddress;
    page().requestNewWindow(noAddress);
    EXPECT_TRUE(sim.opener.opened.empty());

    page().requestNewWindow(popUp("https://elsewhere.example.org/"));
    ASSERT_EQ(sim.opener.opened.size(), 1U);
    EXPECT_EQ(sim.opener.opened[0].absoluteString(), "https://elsewhere.example.org/");

    EXPECT_TRUE(page().loads.empty());
    EXPECT_TRUE(page().downloadRequests.empty());
    EXPECT_EQ(sim.engine.made(), 1U);
}

}  // namespace
}  // namespace brindlow::test
