/*
 * Checks where the main view sends navigations, responses and pop-ups. A test hands an action to
 * the simulated view and then looks at three places: the answer given to the platform, the calls
 * recorded by the shell (calls, sign-in, connect, attachments) and the addresses opened by the
 * system. Pop-ups get no answer, so they are judged by the last two alone. Time matters for them
 * as well, because only three a second are acted on.
 */
#include <gtest/gtest.h>

#include "sim/SimDownload.h"
#include "web/MainViewFixture.h"

namespace brindlow::test {
namespace {

using NavigationPolicy = MainView;

// By default the user clicked a link; with link false the same address is one that a script
// navigates to, which matters for call pages.
NavigationAction mainFrameAction(const std::string& address, bool link = true) {
    NavigationAction action;
    action.url = Url::parse(address);
    action.linkActivated = link;
    action.targetFrame = FrameInfo{true, {}, std::nullopt};
    return action;
}

// A pop-up the user asked for with a click.
NavigationAction popUp(const std::string& address) {
    // No source or target frame is set. The gesture is what lets it act, since without one the
    // asking frame would have to be known.
    NavigationAction action;
    action.url = Url::parse(address);
    action.linkActivated = true;
    action.userGesture = true;
    return action;
}

// The addresses take different ways through the policy, so a way that answers twice or not at all
// would show here.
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
    // One for each address: none was opened twice.
    EXPECT_EQ(sim.opener.opened.size(), 3U);
    EXPECT_TRUE(page().loads.empty());
}

TEST_F(NavigationPolicy, AnOutsidePageInAnIframeLoadsThereAndNothingOpens) {
    NavigationAction action = mainFrameAction("https://elsewhere.example.org/widget");
    // Only the frame differs from the test above. The link still counts as clicked, so it is the
    // frame that keeps the page from going to the system.
    action.targetFrame->isMainFrame = false;
    EXPECT_EQ(page().navigate(action)->value, ActionPolicy::allow);
    EXPECT_TRUE(sim.opener.opened.empty());
}

TEST_F(NavigationPolicy, ResponseTurnedIntoADownloadIsHandedOver) {
    NavigationResponse response;
    response.isForMainFrame = true;
    response.isHttp = true;
    // The view could show this type, so it is the attachment header that turns the response into a
    // download.
    response.canShowMIMEType = true;
    response.headers = {{"Content-Disposition", "attachment; filename=\"a.pdf\""}};
    EXPECT_EQ(page().respond(response)->value, ResponsePolicy::download);

    auto download = sim::SimDownload::make(Url::parse("https://acme.example.net/files/a.pdf"));
    page().becomeDownload(download);
    ASSERT_EQ(shell.took.size(), 1U);
    // The very same object must arrive, not another download of the same address.
    EXPECT_EQ(shell.took[0], download);
}

TEST_F(NavigationPolicy, ProvisionalNavigationIsReported) {
    page().startProvisional();
    EXPECT_EQ(calls(), std::vector<std::string>{"navigationStarted"});
}

TEST_F(NavigationPolicy, AttachmentPartPopUpIsFetchedAndNothingElseHappens) {
    const std::string part = "https://acme.example.net/mail/41/part/2?n=1";
    // The address must reach the shell with its query, and the view itself must neither load nor
    // download it.
    page().requestNewWindow(popUp(part));

    EXPECT_EQ(calls(), std::vector<std::string>{"fetchAttachment " + part});
    EXPECT_TRUE(page().downloadRequests.empty());
    EXPECT_TRUE(page().loads.empty());
}

// For a pop-up the answer field isn't looked at, as there is none to give.
struct FollowCase {
    const char* name;
    NavigationAction action;
    bool popUp;
    ActionPolicy answer;  // for navigations
    std::vector<std::string> calls;
};

TEST_F(NavigationPolicy, CallsSignInAndConnectGoWhereTheyBelong) {
    const std::string call = "https://acme.example.net/call/0123456789abcdef/room-1";
    // A call opens on a click but not from a script, though both navigations are cancelled.
    // Sign-in closes the calls before it starts, and that order is checked. Sign-out closes them
    // too but is allowed to load in the view. Connect is handled alike as a link and as a pop-up.
    const FollowCase cases[] = {
        {"clicked call page", mainFrameAction(call), false, ActionPolicy::cancel, {"openCall " + call}},
        {"call page by script", mainFrameAction(call, false), false, ActionPolicy::cancel, {}},
        {"call page pop-up", popUp(call), true, ActionPolicy::cancel, {"openCall " + call}},
        {"sign-in page", mainFrameAction("https://example.net/door/login"), false, ActionPolicy::cancel,
         {"closeCalls", "signIn https://example.net/door/login"}},
        {"sign-out page", mainFrameAction("https://app.example.com/door/sign-out"), false, ActionPolicy::allow,
         {"closeCalls"}},
        {"connect page", mainFrameAction("https://acme.example.net/connect/abc"), false, ActionPolicy::cancel,
         {"connect https://acme.example.net/connect/abc"}},
        {"connect pop-up", popUp("https://acme.example.net/connect/abc"), true, ActionPolicy::cancel,
         {"connect https://acme.example.net/connect/abc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by the cases, so the record has to start empty for each
        // comparison.
        shell.calls.clear();
        if (c.popUp) {
            page().requestNewWindow(c.action);
        } else {
            EXPECT_EQ(page().navigate(c.action)->value, c.answer);
        }
        EXPECT_EQ(calls(), c.calls);
    }
    EXPECT_TRUE(page().loads.empty());
    EXPECT_TRUE(sim.opener.opened.empty());
}

// A source without a value means that the platform didn't say which frame asked.
struct AskerCase {
    const char* name;
    std::optional<FrameInfo> source;
    bool gesture;
    bool acted;
};

TEST_F(NavigationPolicy, APopUpWithoutAGestureActsOnlyForTheAppsOwnFrames) {
    // A gesture is enough for whoever asks. Without one, a frame within the page must have the
    // home or a company origin exactly: https and no odd port, so port 8443 and http are refused.
    // An empty origin is accepted for the main frame, which may show a built-in page, but not for
    // a frame inside it.
    const AskerCase cases[] = {
        {"the main frame", sim::mainFrame("https", "acme.example.net"), false, true},
        {"the main frame on a built-in page", sim::mainFrame("", ""), false, true},
        {"a frame of a company site", sim::subFrame("https", "acme.example.net"), false, true},
        {"a frame of the home origin", sim::subFrame("https", "app.example.com"), false, true},
        {"a frame of another site", sim::subFrame("https", "elsewhere.example.org"), false, false},
        {"a frame of the home host on a port", sim::subFrame("https", "app.example.com", 8443), false, false},
        {"a frame of a company host over http", sim::subFrame("http", "acme.example.net"), false, false},
        {"a frame without an origin", sim::subFrame("", ""), false, false},
        {"a frame the platform cannot name", std::nullopt, false, false},
        {"a frame of another site, with a click", sim::subFrame("https", "elsewhere.example.org"), true, true},
        {"a frame the platform cannot name, with a click", std::nullopt, true, true},
    };
    const std::string call = "https://acme.example.net/call/0123456789abcdef/room-1";
    const std::string part = "https://acme.example.net/mail/41/part/2";
    for (const AskerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each address is acted on in its own way: a call, an attachment, the system's browser and
        // a connect. The rule on who may ask has to hold for all four.
        for (const std::string& address : {call, part, std::string("https://elsewhere.example.org/offer"),
                                           std::string("https://acme.example.net/connect/abc")}) {
            shell.calls.clear();
            sim.opener.opened.clear();
            // A second passes before each pop-up, or the limit of three a second would refuse some
            // and hide what the asking frame decides.
            sim.loop.advance(1.0);
            NavigationAction action;
            action.url = Url::parse(address);
            action.userGesture = c.gesture;
            action.sourceFrame = c.source;
            page().requestNewWindow(action);
            // Shell calls and opened addresses are added up, so acting once by either way gives 1,
            // and acting by both would fail.
            EXPECT_EQ(shell.calls.size() + sim.opener.opened.size(), c.acted ? 1U : 0U) << address;
        }
    }
}

TEST_F(NavigationPolicy, AtMostThreePopUpsASecondAreActedOnWhoeverAsks) {
    const NavigationAction outside = popUp("https://elsewhere.example.org/offer");
    // The fourth is refused, and so is the call that follows: all kinds of pop-up draw on one
    // limit, even with a gesture.
    for (int i = 0; i < 4; ++i) page().requestNewWindow(outside);
    page().requestNewWindow(popUp("https://acme.example.net/call/0123456789abcdef/room-1"));
    EXPECT_EQ(sim.opener.opened.size(), 3U);
    EXPECT_TRUE(calls().empty());

    // Pop-ups that open nothing do not count.
    sim.loop.advance(1.0);
    for (int i = 0; i < 5; ++i) page().requestNewWindow(popUp("https://acme.example.net/mail/7"));
    page().requestNewWindow(outside);
    // The five before it opened nothing, so this one is the first to count in the new second.
    EXPECT_EQ(sim.opener.opened.size(), 4U);

    sim.loop.advance(0.5);
    page().requestNewWindow(outside);
    page().requestNewWindow(outside);
    // Half a second later two more make three within one second. The next is refused, and the
    // total stays at 6.
    EXPECT_EQ(sim.opener.opened.size(), 6U);
    page().requestNewWindow(outside);
    EXPECT_EQ(sim.opener.opened.size(), 6U);
}

TEST_F(NavigationPolicy, PopUpsNeverLoadInTheMainViewAndOnlyOutsideOnesOpen) {
    page().requestNewWindow(popUp("https://acme.example.net/mail/7"));
    page().requestNewWindow(popUp("https://app.example.com/"));
    // An action left as it is made, with no address set, must be ignored without harm.
    NavigationAction noAddress;
    page().requestNewWindow(noAddress);
    EXPECT_TRUE(sim.opener.opened.empty());

    page().requestNewWindow(popUp("https://elsewhere.example.org/"));
    ASSERT_EQ(sim.opener.opened.size(), 1U);
    EXPECT_EQ(sim.opener.opened[0].absoluteString(), "https://elsewhere.example.org/");

    EXPECT_TRUE(page().loads.empty());
    EXPECT_TRUE(page().downloadRequests.empty());
    // Still the one view of the fixture: no pop-up got a web view of its own.
    EXPECT_EQ(sim.engine.made(), 1U);
}

}  // namespace
}  // namespace brindlow::test
