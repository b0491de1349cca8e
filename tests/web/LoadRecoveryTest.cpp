/*
 * Checks how the main view gets back to a working page after a failed load, after its content
 * process ends and on reload. Tests cause the event on the simulated view, move the simulated
 * clock, and read what followed: htmlLoads holds the error pages, loads the requests for the home
 * page, and liveTimers tells whether a retry is waiting. No real time passes.
 */
#include <gtest/gtest.h>

#include "web/MainViewFixture.h"

namespace brindlow::test {
namespace {

using LoadRecovery = MainView;

// Not cancelled, so it counts as a real failure and starts a retry.
const NavigationError unreachable{.cancelled = false, .code = 39, .domain = "g-io-error-quark"};

// The text each page loaded from markup shows: its tags dropped, the white space around trimmed.
std::vector<std::string> shownTexts(const sim::SimWebView& view) {
    std::vector<std::string> texts;
    for (const auto& html : view.htmlLoads) {
        std::string text;
        bool inTag = false;
        // The order of the three steps drops both brackets: "<" sets the flag before the character
        // is looked at, and ">" clears it only afterwards. "<p>Hi</p>" gives "Hi".
        for (const char ch : html) {
            if (ch == '<') inTag = true;
            if (!inTag) text += ch;
            if (ch == '>') inTag = false;
        }
        const auto first = text.find_first_not_of(" \n\t");
        const auto last = text.find_last_not_of(" \n\t");
        // Text of white space alone has no first character to keep, and substr with npos would
        // throw.
        texts.push_back(first == std::string::npos ? "" : text.substr(first, last - first + 1));
    }
    return texts;
}

// One entry, so comparing with it also proves that the error page was loaded exactly once.
const std::vector<std::string> notAnswering = {"Brindlow is not answering on app.example.com. Trying again\xE2\x80\xA6"};

std::vector<std::string> loaded(const sim::SimWebView& view) {
    std::vector<std::string> addresses;
    for (const auto& request : view.loads) addresses.push_back(request.url.absoluteString());
    return addresses;
}

TEST_F(LoadRecovery, FailureShowsTheErrorPageAndTriesTheHomePageEveryFiveSeconds) {
    page().failProvisional(unreachable);
    EXPECT_EQ(shownTexts(page()), notAnswering);

    // Just short of five seconds nothing may be loaded; the last tenth makes the retry due.
    sim.loop.advance(4.9);
    EXPECT_TRUE(page().loads.empty());
    sim.loop.advance(0.1);
    ASSERT_EQ(loaded(page()), std::vector<std::string>{"https://app.example.com/"});
    EXPECT_EQ(page().loads[0].timeout, 60);
    EXPECT_EQ(page().loads[0].cachePolicy, CachePolicy::useProtocol);

    // Still down: the same again.
    page().failProvisional(unreachable);
    EXPECT_EQ(page().htmlLoads.size(), 2U);
    sim.loop.advance(5);
    EXPECT_EQ(loaded(page()), (std::vector<std::string>{"https://app.example.com/", "https://app.example.com/"}));

    // Up again: no more retries.
    sim.loop.advance(60);
    // The second load reported no failure, so no new wait began and a whole minute adds nothing.
    EXPECT_EQ(page().loads.size(), 2U);
}

// The second failure replaces the waiting retry instead of adding one. It comes at 2 seconds, so
// the retry moves from 5 to 7: nothing at 5, one load at 7, and still one at 37.
TEST_F(LoadRecovery, TwoFailuresWithinFiveSecondsLeaveOnePendingRetry) {
    page().failProvisional(unreachable);
    sim.loop.advance(2);
    page().failProvisional(unreachable);
    EXPECT_EQ(sim.loop.liveTimers(), 1U);

    sim.loop.advance(3);  // five seconds after the first failure
    EXPECT_TRUE(page().loads.empty());
    sim.loop.advance(2);  // five seconds after the second
    EXPECT_EQ(page().loads.size(), 1U);
    sim.loop.advance(30);
    EXPECT_EQ(page().loads.size(), 1U);
}

TEST_F(LoadRecovery, CancelledNavigationLeavesThePageAsItWas) {
    show("https://acme.example.net/inbox");
    // The cancelled flag makes the difference here: no error page, no timer, and the address
    // stays.
    page().failProvisional(NavigationError{.cancelled = true, .code = -999, .domain = "cancelled"});
    EXPECT_TRUE(page().htmlLoads.empty());
    EXPECT_EQ(sim.loop.liveTimers(), 0U) << "no return to the home page is pending";
    sim.loop.advance(10);
    EXPECT_TRUE(page().loads.empty());
    EXPECT_EQ(page().url()->absoluteString(), "https://acme.example.net/inbox");
}

// Neither a page shown at 1 second nor a navigation starting then takes the retry back; it still
// comes at 5, counted from the failure.
TEST_F(LoadRecovery, APageReachedMeanwhileDoesNotStopTheRetry) {
    page().failProvisional(unreachable);
    sim.loop.advance(1);
    show("https://acme.example.net/inbox");
    page().startProvisional();
    sim.loop.advance(4);
    EXPECT_EQ(loaded(page()), std::vector<std::string>{"https://app.example.com/"});
}

TEST_F(LoadRecovery, RetryDoesNothingOnceTheViewIsGone) {
    page().failProvisional(unreachable);
    // A weak pointer watches the view without keeping it alive, so it can prove that nothing else
    // does.
    std::weak_ptr<MailView> gone = web;
    web.reset();
    ASSERT_TRUE(gone.expired()) << "the pending retry does not keep the view alive";
    // Emptied after the view is gone, so whatever is in the log later comes from the retry.
    sim.log.clear();

    sim.loop.advance(5);  // the retry would be due now, with nobody to load for

    // The message is only built when the expectation fails, so front() isn't called on an empty
    // list.
    EXPECT_TRUE(sim.log.entries.empty()) << sim.log.entries.front();
}

TEST_F(LoadRecovery, EndedContentProcessShowsTheErrorPageThenLoadsTheHomePage) {
    show("https://acme.example.net/mail/7");
    page().endContentProcess();
    EXPECT_EQ(shownTexts(page()), notAnswering);
    EXPECT_TRUE(page().loads.empty());
    // A first death waits one second, not the five of a failed load.
    sim.loop.advance(1);
    EXPECT_EQ(loaded(page()), std::vector<std::string>{"https://app.example.com/"});
}

TEST_F(LoadRecovery, APageWhoseProcessKeepsDyingIsLoadedAgainLaterEachTime) {
    struct Death {
        const char* name;
        Seconds upFor;  // since the page was loaded again
        Seconds wait;   // before it is loaded again
    };
    // The wait doubles from 1 to 32 seconds and then stops at 60 instead of 64. Staying up for 5
    // or even 29.5 seconds doesn't end the row, but 30 does, and the wait is 1 again. Each case
    // goes on from the one before, so their order matters.
    const Death deaths[] = {
        {"first death", 0, 1},
        {"dying as it loads", 0, 2},
        {"dying soon after", 5, 4},
        {"again", 0, 8},
        {"and again", 0, 16},
        {"and again", 0, 32},
        {"never more than a minute", 0, 60},
        {"however often", 29.5, 60},
        {"up half a minute is well again", 30, 1},
        {"dying just after loading still backs off", 0.25, 2},
    };
    for (const Death& death : deaths) {
        SCOPED_TRACE(death.name);
        // The last round ended with a load, so this is the time the page stayed up before it dies.
        sim.loop.advance(death.upFor);
        page().loads.clear();
        page().htmlLoads.clear();
        page().endContentProcess();
        EXPECT_EQ(shownTexts(page()), notAnswering)
            << "the error page shows while it waits";
        EXPECT_EQ(sim.loop.liveTimers(), 1U);
        // A quarter of a second early nothing may be loaded yet, which pins the wait from both
        // sides.
        sim.loop.advance(death.wait - 0.25);
        EXPECT_TRUE(page().loads.empty());
        sim.loop.advance(0.25);
        EXPECT_EQ(loaded(page()), std::vector<std::string>{"https://app.example.com/"});
    }
}

struct ReloadCase {
    const char* name;
    std::optional<std::string> shown;
    bool reloadsInPlace;
};

TEST_F(LoadRecovery, ReloadKeepsTheAppsOwnPagesAndOtherwiseGoesHome) {
    const ReloadCase cases[] = {
        {"home page", "https://app.example.com/mail/7", true},
        {"company page", "https://acme.example.net/inbox", true},
        {"bare company-site domain", "https://example.net/acme/mail", true},
        {"outside page", "https://elsewhere.example.org/", false},
        {"error page", "about:blank", false},
        {"nothing shown", std::nullopt, false},
    };
    for (const auto& c : cases) {
        // The cases share one view, so its records are emptied before each.
        page().loads.clear();
        page().reloads = 0;
        page().show(c.shown ? Url::parse(*c.shown) : std::nullopt);
        web->reload();
        EXPECT_EQ(page().reloads, c.reloadsInPlace ? 1 : 0) << c.name;
        // Exactly one of the two happens: a reload in place with no new request, or one request
        // for the home page.
        EXPECT_EQ(loaded(page()),
                  c.reloadsInPlace ? std::vector<std::string>{} : std::vector<std::string>{"https://app.example.com/"})
            << c.name;
    }
}

}  // namespace
}  // namespace brindlow::test
