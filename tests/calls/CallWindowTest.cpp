/*
 * Drives call windows on the simulated platform and checks what each one does to its view, its
 * window, the keep-awake activity, the browser opener and the timer loop. A test starts with
 * open(), which also runs the work that opening posted, then plays the page (say, navigate,
 * requestNewWindow), the user (userCloses, pressButton) or the engine (endContentProcess) and
 * reads what the simulation recorded. Work that the call window defers shows only once the loop
 * runs, so the order of actions, checks and loop steps is part of what is tested. Three suites run
 * one body over a table of cases.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "calls/CallsFixture.h"

namespace brindlow::test {
namespace {

using CallWindowTest = CallsFixture;

TEST_F(CallWindowTest, OpensItsOwnViewAndWindowAndLoadsTheCallPage) {
    open(room1);

    const WebConfiguration& made = view().configuration;
    // The size is asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(made.handlers.size(), 2U);
    EXPECT_EQ(made.handlers[0].name, "callLeft");
    EXPECT_EQ(made.handlers[1].name, "callOn");
    for (const auto& handler : made.handlers) {
        EXPECT_EQ(handler.world, ContentWorld::defaultClient);
        EXPECT_FALSE(handler.withReply);
        // The handler is reached through lock(), so the configuration does not own the call
        // window. The cast brings both sides to the same base type before the pointers are
        // compared.
        EXPECT_EQ(handler.handler.lock(), std::static_pointer_cast<ScriptMessageHandler>(calls->calls()[0]));
    }
    ASSERT_EQ(made.userScripts.size(), 1U);
    // The script exactly as the call page expects it; LeaveScriptTest runs it.
    EXPECT_EQ(made.userScripts[0].source,
              "document.addEventListener('click', (event) => {\n"
              "  if (!event.target.closest || !event.target.closest('button.leave')) return;\n"
              "  let waited = 0;\n"
              "  const gone = setInterval(() => {\n"
              "    waited += 100;\n"
              "    if (document.querySelector('button.leave') && waited < 3000) return;\n"
              "    clearInterval(gone); webkit.messageHandlers.callLeft.postMessage('left');\n"
              "  }, 100);\n"
              "}, true);\n"
              "let calling = false;\n"
              "new MutationObserver(() => {\n"
              "  const now = !!document.querySelector('button.leave');\n"
              "  if (now !== calling) { calling = now; webkit.messageHandlers.callOn?.postMessage(now); }\n"
              "}).observe(document.documentElement, { childList: true, subtree: true });");
    EXPECT_EQ(made.userScripts[0].injectionTime, InjectionTime::documentEnd);
    EXPECT_TRUE(made.userScripts[0].mainFrameOnly);
    // The world has to match that of the two handlers: a script finds under webkit.messageHandlers
    // only what is registered for its own content world.
    EXPECT_EQ(made.userScripts[0].world, ContentWorld::defaultClient);
    EXPECT_EQ(made.applicationNameForUserAgent, "BrindlowMac/1.0");
    EXPECT_FALSE(made.mediaNeedsUserGesture);
    EXPECT_FALSE(made.throttlesWhenInactive);
    EXPECT_TRUE(made.allowsMediaCapture);
    EXPECT_TRUE(made.exactTargetFrames);

    EXPECT_EQ(window().spec.contentSize, (Size{1100, 720}));
    EXPECT_EQ(window().spec.minimumSize, (Size{480, 420}));
    EXPECT_EQ(window().spec.title, "Brindlow");
    EXPECT_TRUE(window().spec.centred);
    EXPECT_FALSE(window().spec.frameAutosaveName.has_value());
    EXPECT_EQ(window().content, &view());
    EXPECT_TRUE(window().visible);
    EXPECT_TRUE(window().key);
    // The call window object is window delegate, navigation delegate, UI delegate and message
    // handler in one, which is why the later tests can reach it through the view or the window
    // alike.
    EXPECT_EQ(window().delegate(), std::static_pointer_cast<WindowDelegate>(calls->calls()[0]));
    EXPECT_EQ(view().navigationDelegate(), std::static_pointer_cast<NavigationDelegate>(calls->calls()[0]));
    EXPECT_EQ(view().uiDelegate(), std::static_pointer_cast<UIDelegate>(calls->calls()[0]));

    // Opening makes exactly one load. Tests of closing build on this count: the blank page loaded
    // at the close is the second.
    ASSERT_EQ(view().loads.size(), 1U);
    EXPECT_EQ(view().loads[0].url.absoluteString(), room1);
    EXPECT_EQ(view().loads[0].timeout, 60);
    EXPECT_EQ(view().loads[0].cachePolicy, CachePolicy::useProtocol);
    EXPECT_EQ(call().host, "acme.example.net");
    // This engine can make calls: nothing is offered.
    EXPECT_FALSE(window().banner.has_value());
}

TEST_F(CallWindowTest, TheWindowIsTitledAfterTheCallPage) {
    open(room1);
    view().changeTitle("Call room-1 · Brindlow");
    EXPECT_EQ(window().title(), "Call room-1 · Brindlow");
    // An empty title and an absent one both fall back to the title the window was made with.
    view().changeTitle("");
    EXPECT_EQ(window().title(), "Brindlow");
    view().changeTitle(std::nullopt);
    EXPECT_EQ(window().title(), "Brindlow");
}

TEST_F(CallWindowTest, TwoCallOnMessagesBeginOneActivityWhichFalseEnds) {
    open(room1);
    EXPECT_TRUE(say("callOn", true));
    EXPECT_TRUE(say("callOn", true));
    EXPECT_EQ(sim.keepAwake.active(), 1);
    // The list gains a reason for each activity begun, so one entry after two messages shows that
    // the second found an activity running and left it alone.
    EXPECT_EQ(sim.keepAwake.reasons, std::vector<std::string>{"A Brindlow call"});

    say("callOn", false);
    EXPECT_EQ(sim.keepAwake.active(), 0);
    EXPECT_FALSE(call().keepsAwake());
    // False with no activity running does nothing.
    say("callOn", false);
    // The same request made directly, without a message from the page.
    call().keepAwake(false);
    EXPECT_EQ(sim.keepAwake.active(), 0);
    // Reasons stay listed after their activity ends; a further activity would make this 2 even if
    // it had already ended.
    EXPECT_EQ(sim.keepAwake.reasons.size(), 1U);
}

// A message that must not begin an activity. Each row departs in one respect from the accepted
// one, which is the Boolean true from the main frame: either the body has another JSON type or the
// frame is nested.
struct CallOnCase {
    const char* name;
    nlohmann::json body;
    bool fromMainFrame;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the bytes of the struct.
void PrintTo(const CallOnCase& c, std::ostream* out) { *out << c.name; }

class CallOnRefused : public CallsFixture, public ::testing::WithParamInterface<CallOnCase> {};

// Only the Boolean true from the main frame starts the call; anything else counts as false.
TEST_P(CallOnRefused, NoActivity) {
    open(room1);
    say("callOn", GetParam().body, GetParam().fromMainFrame);
    EXPECT_EQ(sim.keepAwake.active(), 0);
    // Stronger than the count above: an activity begun and ended again would also leave zero
    // active, but it would leave its reason here.
    EXPECT_TRUE(sim.keepAwake.reasons.empty());
}

// The row names become parts of test names, so they must be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(CallWindow, CallOnRefused,
                         ::testing::Values(CallOnCase{"TheTextTrue", "true", true}, CallOnCase{"One", 1, true},
                                           CallOnCase{"Null", nullptr, true},
                                           CallOnCase{"AList", nlohmann::json::array({true}), true},
                                           CallOnCase{"TrueFromANestedFrame", true, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CallWindowTest, LeavingClosesTheWindowLaterAndEndsTheCallAtOnce) {
    open(room1);
    say("callOn", true);
    ASSERT_TRUE(say("callLeft", "left"));
    // Never inside the engine's callback.
    EXPECT_FALSE(window().closed);

    // The leave message only posted the close. This runs it, and the checks down to the blank page
    // see its effects with no time passed.
    sim.loop.runPosted();
    EXPECT_TRUE(window().closed);
    EXPECT_TRUE(call().hasClosed());
    EXPECT_EQ(sim.keepAwake.active(), 0);
    // The view lives on through the grace, so its handlers and title observer have to be cut at
    // the close and not left to its destruction.
    EXPECT_TRUE(view().handlersRemoved);
    EXPECT_EQ(view().titleObservers(), 0U);
    EXPECT_FALSE(call().watchesTitle());
    // Loading a blank page second replaces the call page, which would otherwise stay in the view
    // for the rest of the grace.
    ASSERT_EQ(view().loads.size(), 2U);
    EXPECT_EQ(view().loads[1].url.absoluteString(), "about:blank");
    EXPECT_EQ(view().loads[1].timeout, 60);

    // Listed through the grace, then gone with its window and view.
    sim.loop.advance(1.9);
    // 1.9 seconds is just short of the two-second grace; the next 0.1 reaches it, and the list
    // lets go of the call window.
    EXPECT_EQ(calls->calls().size(), 1U);
    sim.loop.advance(0.1);
    EXPECT_TRUE(calls->calls().empty());
    EXPECT_EQ(sim.app.window(0), nullptr);
    EXPECT_EQ(sim.engine.view(0), nullptr);
}

TEST_F(CallWindowTest, ALeaveFromANestedFrameIsIgnored) {
    open(room1);
    say("callLeft", "left", false);
    // Longer than the two-second grace, so a close would show in the list as well as on the
    // window.
    sim.loop.advance(5);
    EXPECT_FALSE(window().closed);
    EXPECT_EQ(calls->calls().size(), 1U);
}

TEST_F(CallWindowTest, ClosingMidCallEndsTheActivityAtOnceAndTheWindowRunsClosedOnce) {
    open(room1);
    say("callOn", true);
    // A close by the user takes effect at once: the activity is checked without running the loop.
    ASSERT_TRUE(window().userCloses());
    EXPECT_EQ(sim.keepAwake.active(), 0);

    // A late leave and a second close find it closed: one grace, one `closed`.
    say("callLeft", "left");
    view().askToClose();
    sim.loop.runPosted();
    // The third late close, this time straight through the delegate method, after the page's
    // message and the page's own request.
    call().windowWillClose(window());
    // The call page and one blank page. Running the close a second time would load another and
    // make it 3.
    EXPECT_EQ(view().loads.size(), 2U);
    sim.loop.advance(2);
    EXPECT_TRUE(calls->calls().empty());
    // Nothing stays scheduled once the grace has run out.
    EXPECT_EQ(sim.loop.liveTimers(), 0U);
}

TEST_F(CallWindowTest, ThePageAskingToCloseClosesTheWindowLater) {
    open(room1);
    // This request also arrives from the engine, so like a leave it only posts the close; the
    // window is still open until the loop runs.
    view().askToClose();
    EXPECT_FALSE(window().closed);
    sim.loop.runPosted();
    EXPECT_TRUE(window().closed);
}

TEST_F(CallWindowTest, ADeadPageEndsTheActivityAndReloads) {
    open(room1);
    say("callOn", true);
    // A page whose process has ended can no longer post false, so the call window has to end the
    // activity itself.
    view().endContentProcess();
    EXPECT_EQ(sim.keepAwake.active(), 0);
    // One second is the wait before the first reload; the test of repeated deaths below follows
    // how it grows.
    sim.loop.advance(1);
    EXPECT_EQ(view().reloads, 1);
    // The reloaded page reports its call anew.
    say("callOn", true);
    EXPECT_EQ(sim.keepAwake.active(), 1);
    // One reason from before the process ended and one from the reloaded page.
    EXPECT_EQ(sim.keepAwake.reasons.size(), 2U);
}

TEST_F(CallWindowTest, APageWhoseProcessKeepsDyingWaitsLongerEachTimeShowingNothingElse) {
    open(room1);
    // Reloads are counted apart from loads, so this number has to stay the same through all the
    // deaths below.
    const std::size_t loads = view().loads.size();
    struct Death {
        // How long the page runs after its last reload before its process ends.
        Seconds upFor;
        // How long the window then waits before it reloads.
        Seconds wait;
    };
    // The wait doubles from 1 to 32 seconds, then stops at 60 where doubling would give 64. Three
    // seconds of running do not reset it: the wait after 4 is still 8. Thirty seconds do, and the
    // last row is back at 1.
    const Death deaths[] = {{0, 1}, {0, 2}, {0, 4}, {3, 8}, {0, 16}, {0, 32}, {0, 60}, {0, 60}, {30, 1}};
    for (const Death& death : deaths) {
        SCOPED_TRACE(death.wait);
        sim.loop.advance(death.upFor);
        const int reloads = view().reloads;
        view().endContentProcess();
        // Looking a quarter of a second early and again on time pins each wait from both sides:
        // for a wait of 8 there is no reload at 7.75 seconds and exactly one at 8.
        sim.loop.advance(death.wait - 0.25);
        EXPECT_EQ(view().reloads, reloads);
        sim.loop.advance(0.25);
        EXPECT_EQ(view().reloads, reloads + 1);
    }
    EXPECT_EQ(view().loads.size(), loads) << "a call window loads nothing else while it waits";
    EXPECT_TRUE(view().htmlLoads.empty());
}

TEST_F(CallWindowTest, AClosedWindowDoesNotReloadItsDeadPage) {
    open(room1);
    view().endContentProcess();
    // The reload is already pending here. The second that follows is just the first wait, so a
    // reload that survived the close would show up.
    call().windowWillClose(window());
    sim.loop.advance(1);
    EXPECT_EQ(view().reloads, 0);
}

// ---- Navigation ----

struct NavigationCase {
    const char* name;
    // Absent leaves the action without any address.
    std::optional<std::string> url;
    std::optional<bool> mainFrame;  // absent: no target frame
    // Tells a click on a link from a script or a redirect, which may not open the browser.
    bool linkActivated;
    ActionPolicy policy;
    // Kept apart from the policy because a cancelled navigation may either go to the browser or
    // simply end. No row combines it with allow.
    bool toBrowser;
};

void PrintTo(const NavigationCase& c, std::ostream* out) { *out << c.name; }

class CallNavigation : public CallsFixture, public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(CallNavigation, OnlyItsOwnCallPageLoadsInTheMainFrame) {
    const NavigationCase& c = GetParam();
    open(room1);
    NavigationAction action;
    if (c.url) action.url = Url::parse(*c.url);
    if (c.mainFrame) action.targetFrame = FrameInfo{*c.mainFrame, {}, std::nullopt};
    action.linkActivated = c.linkActivated;

    const auto answer = view().navigate(action);
    ASSERT_TRUE(answer->answered);
    // The engine waits for a decision and must get it once, so a second answer would be as wrong
    // as none.
    EXPECT_EQ(answer->times, 1);
    EXPECT_EQ(answer->value, c.policy);
    if (c.toBrowser) {
        ASSERT_EQ(sim.opener.opened.size(), 1U);
        // Reading the address relies on the table: rows that go to the browser always have one.
        EXPECT_EQ(sim.opener.opened[0].absoluteString(), *c.url);
    } else {
        EXPECT_TRUE(sim.opener.opened.empty());
    }
}

// Two questions decide a row. It loads if it targets the main frame and is a call page of the
// window's own host without another port, or about:blank. Otherwise it is cancelled, and reaches
// the browser only if a link was clicked and the address is a web or mail one. So the host's /mail
// goes to the browser on a click but just ends when a script asks, while a clicked javascript:
// address goes nowhere. A nested frame can load nothing, yet an outside link clicked in it still
// reaches the browser.
INSTANTIATE_TEST_SUITE_P(
    CallWindow, CallNavigation,
    ::testing::Values(
        NavigationCase{"ItsCallPage", room1, true, false, ActionPolicy::allow, false},
        NavigationCase{"AnotherRoomOfItsHost", room2 + std::string("?x=1"), true, true, ActionPolicy::allow, false},
        NavigationCase{"AboutBlank", "about:blank", true, false, ActionPolicy::allow, false},
        // Every web address that is not its own call goes to the browser when clicked, the app's too.
        NavigationCase{"ACallOnAnotherHost", "https://globex.example.net/call/0123456789abcdef/room-1", true, true,
                       ActionPolicy::cancel, true},
        NavigationCase{"ItsHostsInbox", "https://acme.example.net/mail", true, true, ActionPolicy::cancel, true},
        NavigationCase{"ItsHostsInboxByScript", "https://acme.example.net/mail", true, false, ActionPolicy::cancel,
                       false},
        NavigationCase{"ItsCallPageWithAPort", "https://acme.example.net:8443/call/0123456789abcdef/room-1", true,
                       false, ActionPolicy::cancel, false},
        NavigationCase{"ItsCallPageInANestedFrame", room1, false, false, ActionPolicy::cancel, false},
        NavigationCase{"AboutBlankInANestedFrame", "about:blank", false, false, ActionPolicy::cancel, false},
        NavigationCase{"NoTargetFrame", room1, std::nullopt, false, ActionPolicy::cancel, false},
        NavigationCase{"NoAddress", std::nullopt, true, true, ActionPolicy::cancel, false},
        NavigationCase{"AnOutsideLink", "https://www.example.org/help", true, true, ActionPolicy::cancel, true},
        NavigationCase{"AnOutsideLinkInANestedFrame", "https://www.example.org/help", false, true,
                       ActionPolicy::cancel, true},
        NavigationCase{"AMailLink", "mailto:sam@example.org", true, true, ActionPolicy::cancel, true},
        NavigationCase{"AnOutsideRedirect", "https://www.example.org/help", true, false, ActionPolicy::cancel, false},
        NavigationCase{"AScriptLink", "javascript:alert(1)", true, true, ActionPolicy::cancel, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CallWindowTest, APopUpOnlyEverReachesTheBrowser) {
    open(room1);
    // The first is a call page that the main frame could load, but as a pop-up it goes to the
    // browser too. Three is also as many as get through in one second, so a further address here
    // would need the clock advanced first.
    const std::vector<std::string> addresses = {room2, "https://www.example.org/offer", "mailto:sam@example.org"};
    for (const std::string& address : addresses) {
        NavigationAction action;
        action.url = Url::parse(address);
        action.userGesture = true;
        view().requestNewWindow(action);
    }
    for (const char* dropped : {"about:blank", "data:text/html,hi", "javascript:alert(1)"}) {
        NavigationAction action;
        action.url = Url::parse(dropped);
        action.userGesture = true;
        view().requestNewWindow(action);
    }
    view().requestNewWindow(NavigationAction{});
    std::vector<std::string> opened;
    for (const Url& url : sim.opener.opened) opened.push_back(url.absoluteString());
    EXPECT_EQ(opened, addresses);
    // Still only the view made by open(): a pop-up never gets a view or a call window of its own.
    EXPECT_EQ(sim.engine.made(), 1U);
    EXPECT_EQ(calls->calls().size(), 1U);
}

struct CallPopUpCase {
    const char* name;
    bool gesture;
    std::optional<bool> fromMainFrame;  // absent: the platform cannot name the frame
    bool opens;
};

TEST_F(CallWindowTest, APopUpWithoutTheUserComesOnlyFromTheCallPageItself) {
    open(room1);
    // A user gesture is enough even when no frame is named. Without one, the source frame must be
    // known and be the main frame; an unnamed frame is treated like a nested one.
    const CallPopUpCase cases[] = {
        {"a click anywhere", true, std::nullopt, true},
        {"the call page, from a timer", false, true, true},
        {"a nested frame, from a timer", false, false, false},
        {"an unnamed frame, from a timer", false, std::nullopt, false},
    };
    for (const CallPopUpCase& c : cases) {
        sim.opener.opened.clear();
        // Gives each case a second of its own, so the limit on pop-ups per second has no part in
        // the result.
        sim.loop.advance(1.0);
        NavigationAction action;
        action.url = Url::parse("https://www.example.org/offer");
        action.userGesture = c.gesture;
        if (c.fromMainFrame)
            action.sourceFrame = FrameInfo{*c.fromMainFrame, SecurityOrigin{"https", "acme.example.net", 0}, std::nullopt};
        view().requestNewWindow(action);
        EXPECT_EQ(sim.opener.opened.size(), c.opens ? 1U : 0U) << c.name;
    }
}

TEST_F(CallWindowTest, AtMostThreePopUpsASecondReachTheBrowser) {
    open(room1);
    NavigationAction action;
    action.url = Url::parse("https://www.example.org/offer");
    // With a gesture and a web address every request here would open, which leaves the rate as the
    // only ground for refusal.
    action.userGesture = true;
    for (int i = 0; i < 5; ++i) view().requestNewWindow(action);
    EXPECT_EQ(sim.opener.opened.size(), 3U);
    // The two requests over the limit were dropped, not queued: after a second, one new request
    // brings the total to 4, not more.
    sim.loop.advance(1.0);
    view().requestNewWindow(action);
    EXPECT_EQ(sim.opener.opened.size(), 4U);
}

TEST_F(CallWindowTest, ItsResponsesAreShownAsTheEngineWould) {
    open(room1);
    NavigationResponse response;
    response.url = Url::parse(room1);
    response.isForMainFrame = true;
    const auto answer = view().respond(response);
    ASSERT_TRUE(answer->answered);
    EXPECT_EQ(answer->value, ResponsePolicy::allow);
}

// ---- Camera and microphone ----

struct PermissionCase {
    const char* name;
    bool mainFrame;
    // The address of the asking frame, the address the view shows and the origin of the request
    // are separate facts, and the decision needs all three to fit.
    std::optional<std::string> frameAddress;
    std::string shown;  // what the view shows
    SecurityOrigin origin;
    PermissionDecision decision;
};

void PrintTo(const PermissionCase& c, std::ostream* out) { *out << c.name; }

class CallPermission : public CallsFixture, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(CallPermission, OnlyItsOwnCallPageGetsTheCamera) {
    const PermissionCase& c = GetParam();
    open(room1);
    // Changes what the view reports after the call was opened, so the decision is tested against
    // the present page and not the one first loaded.
    view().show(c.shown);
    FrameInfo frame{c.mainFrame, c.origin, c.frameAddress ? Url::parse(*c.frameAddress) : std::nullopt};
    // Every kind under the same conditions: the screen and the list of devices as much as the camera.
    for (MediaCaptureType type : {MediaCaptureType::camera, MediaCaptureType::microphone,
                                  MediaCaptureType::cameraAndMicrophone, MediaCaptureType::display,
                                  MediaCaptureType::deviceInfo}) {
        SCOPED_TRACE(static_cast<int>(type));
        const auto answer = view().askMediaCapture(c.origin, frame, type);
        ASSERT_TRUE(answer->answered);
        EXPECT_EQ(answer->value, c.decision);
    }
    // A grant is silent, and so is a refusal.
    EXPECT_FALSE(window().hasSheet());
}

// Port 0 means that no port was named. The table expects 0 and 443 to count alike for https, and
// 8443 to be refused.
const SecurityOrigin acme{"https", "acme.example.net", 0};

// Each refused row is ItsCallPage with one fact changed, so it shows that this fact alone is
// enough for a refusal. The row showing about:blank is the state a closed window is in during its
// grace.
INSTANTIATE_TEST_SUITE_P(
    CallWindow, CallPermission,
    ::testing::Values(
        PermissionCase{"ItsCallPage", true, room1, room1, acme, PermissionDecision::grant},
        PermissionCase{"ItsCallPageOnPort443", true, room1, room1, {"https", "acme.example.net", 443},
                       PermissionDecision::grant},
        PermissionCase{"ANestedFrame", false, room1, room1, acme, PermissionDecision::deny},
        PermissionCase{"AFrameNotOnACallPage", true, "https://acme.example.net/mail", room1, acme,
                       PermissionDecision::deny},
        PermissionCase{"AFrameOfAnotherHost", true, "https://globex.example.net/call/0123456789abcdef/room-1", room1,
                       acme, PermissionDecision::deny},
        PermissionCase{"AFrameWithoutAnAddress", true, std::nullopt, room1, acme, PermissionDecision::deny},
        PermissionCase{"TheViewAfterTheClose", true, room1, "about:blank", acme, PermissionDecision::deny},
        PermissionCase{"TheViewOnAnotherHostsCall", true, room1,
                       "https://globex.example.net/call/0123456789abcdef/room-1", acme, PermissionDecision::deny},
        PermissionCase{"PlainHttp", true, room1, room1, {"http", "acme.example.net", 0}, PermissionDecision::deny},
        PermissionCase{"AnotherOriginHost", true, room1, room1, {"https", "globex.example.net", 0},
                       PermissionDecision::deny},
        PermissionCase{"AnotherPort", true, room1, room1, {"https", "acme.example.net", 8443},
                       PermissionDecision::deny}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- Panels ----

TEST_F(CallWindowTest, AConfirmIsASheetOnTheCallWindow) {
    open(room1);
    // Button 0 is OK and 1 is Cancel; no button at all, a sheet that ends without a choice, counts
    // as Cancel. The optionals are spelled out so that all three pairs have the same type.
    for (auto [button, confirmed] : {std::pair{std::optional<std::size_t>(0), true},
                                     std::pair{std::optional<std::size_t>(1), false},
                                     std::pair{std::optional<std::size_t>(), false}}) {
        auto [panel, answer] = view().confirm("Leave the call?");
        EXPECT_TRUE(panel.taken);
        ASSERT_TRUE(window().hasSheet());
        EXPECT_EQ(window().sheets.front().alert.message, "Leave the call?");
        EXPECT_EQ(window().sheets.front().alert.buttons, (std::vector<std::string>{"OK", "Cancel"}));
        // The page's question stays open for as long as the sheet is up and is answered only by
        // the button.
        EXPECT_FALSE(answer->answered);
        window().pressButton(button);
        ASSERT_TRUE(answer->answered);
        EXPECT_EQ(answer->value, confirmed);
    }
}

TEST_F(CallWindowTest, AlertsPromptsAndFileChoosersAreLeftToTheEngine) {
    open(room1);
    // A panel not taken is one the engine handles itself, in contrast to the confirm above.
    EXPECT_FALSE(view().alert("Hello").first.taken);
    EXPECT_FALSE(view().prompt("Name?", "Sam").first.taken);
    EXPECT_FALSE(view().chooseFiles({}).first.taken);
    EXPECT_FALSE(window().hasSheet());
}

// ---- An engine without peer connections ----

class CallWithoutPeerConnections : public CallsFixture {
protected:
    // Has to be set before open(), since the window asks about peer connections as it opens. False
    // answers at once; an empty value, used further down, leaves the question open until
    // answerPeerConnections().
    CallWithoutPeerConnections() { sim.engine.peerConnections = false; }
};

TEST_F(CallWithoutPeerConnections, TheWindowOpensAsUsualAndOffersTheBrowser) {
    open(room1);
    EXPECT_TRUE(window().visible);
    // The page is loaded all the same: the banner is an offer beside the call, not a replacement
    // for it.
    ASSERT_EQ(view().loads.size(), 1U);
    ASSERT_TRUE(window().banner.has_value());
    EXPECT_EQ(window().banner->message, "This call can't connect in Brindlow on this computer");
    EXPECT_EQ(window().banner->informative,
              "The web engine installed here has no support for calls (WebRTC). "
              "You can continue the call in your web browser.");
    // The order matters: the tests below press these buttons by index, 0 to continue and 1 to
    // dismiss.
    EXPECT_EQ(window().banner->buttons, (std::vector<std::string>{"Continue in Browser", "Dismiss"}));

    // The call still runs its course here: it keeps the computer awake and leaving closes it.
    say("callOn", true);
    EXPECT_EQ(sim.keepAwake.active(), 1);
    say("callLeft", "left");
    sim.loop.runPosted();
    EXPECT_TRUE(window().closed);
    EXPECT_EQ(sim.keepAwake.active(), 0);
}

TEST_F(CallWithoutPeerConnections, ContinuingHandsTheCallToTheBrowserAndClosesTheWindow) {
    open(room1 + std::string("?join=1"));
    say("callOn", true);
    ASSERT_TRUE(window().pressBannerButton(0));
    ASSERT_EQ(sim.opener.opened.size(), 1U);
    // The query goes along, so the browser joins with the same address the window was opened with.
    EXPECT_EQ(sim.opener.opened[0].absoluteString(), room1 + std::string("?join=1"));
    // Closed without running the loop: the press comes from the window and not from within an
    // engine callback.
    EXPECT_TRUE(window().closed);
    EXPECT_EQ(sim.keepAwake.active(), 0);
    sim.loop.advance(2);
    EXPECT_TRUE(calls->calls().empty());
}

TEST_F(CallWithoutPeerConnections, TheCallAsThePageShowsItNowGoesToTheBrowser) {
    open(room1);
    // The page has moved to another room since opening. The address is read from the view when the
    // button is pressed, so room2 goes out and not room1.
    view().show(room2);
    window().pressBannerButton(0);
    ASSERT_EQ(sim.opener.opened.size(), 1U);
    EXPECT_EQ(sim.opener.opened[0].absoluteString(), room2);
}

TEST_F(CallWithoutPeerConnections, DismissingKeepsTheWindow) {
    open(room1);
    ASSERT_TRUE(window().pressBannerButton(1));
    EXPECT_FALSE(window().banner.has_value());
    EXPECT_TRUE(sim.opener.opened.empty());
    // Dismissing takes away only the offer; the call goes on in this window.
    EXPECT_FALSE(window().closed);
}

TEST_F(CallWithoutPeerConnections, AnAnswerAfterTheCloseOffersNothing) {
    sim.engine.peerConnections = std::nullopt;
    open(room1);
    window().userCloses();
    // The view outlives the close by the grace, so an answer can still arrive. This one would have
    // brought up the banner in an open window.
    ASSERT_TRUE(view().answerPeerConnections(false));
    EXPECT_FALSE(window().banner.has_value());
}

TEST_F(CallWindowTest, AnEngineThatAnswersLaterAndHasPeerConnectionsOffersNothing) {
    sim.engine.peerConnections = std::nullopt;
    open(room1);
    // A late answer alone offers nothing; the banner depends on the answer being false.
    ASSERT_TRUE(view().answerPeerConnections(true));
    EXPECT_FALSE(window().banner.has_value());
}

}  // namespace
}  // namespace brindlow::test
