/*
 * Runs the sign-in watchdog on a virtual clock and checks what follows a hang: the view stops
 * loading, then either the app restarts or the user gets an alert sheet. Which of the two happens
 * depends on the swapRestarted time in the defaults and on whether the shell can restart. Some
 * tests start the watchdog and let time pass, others call swapHung directly to reach the decision
 * at once. The table-driven tests reset the log, sheets and defaults they depend on, because the
 * simulators keep their records from one case to the next.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "SignInHarness.h"

namespace brindlow::test {
namespace {

using SwapWatch = SignInTest;

TEST_F(SwapWatch, TheWatchdogWaitsSwapWaitSecondsOrFifteen) {
    const struct {
        std::optional<double> swapWait;
        double fires;
    } cases[] = {
        {std::nullopt, 15}, {0, 15}, {-4, 15}, {std::numeric_limits<double>::quiet_NaN(), 15}, {3, 3}, {40, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.swapWait ? std::to_string(*c.swapWait) : "unset");
        // Drops the restart time that the previous case's hang may have recorded, so each case
        // starts as if no restart had happened.
        sim.defaults.values.erase("swapRestarted");
        sim.defaults.values.erase("swapWait");
        if (c.swapWait) sim.defaults.values["swapWait"] = *c.swapWait;
        // The view is shared by all cases, so stops are counted from where this case began.
        const int stops = view().stops;
        signIn->watchSwap();
        // Brackets the due time by half a second on each side: for a wait of 3 the clock stands at
        // 2.5 with no new stop, then at 3.5 with exactly one.
        sim.loop.advance(c.fires - 0.5);
        EXPECT_EQ(view().stops, stops);
        sim.loop.advance(1);
        EXPECT_EQ(view().stops, stops + 1);
    }
}

TEST_F(SwapWatch, ARedeemThatStartsLoadingStopsTheWatchdog) {
    startSignIn();
    signedIn();
    signIn->navigationStarted();
    // Well past the default wait of 15, so a watchdog that was still running would have stopped
    // the view.
    sim.loop.advance(60);
    EXPECT_EQ(view().stops, 0);
    // The timer object stays after it is invalidated, so a set swapWatch does not by itself mean
    // that a watch is running.
    ASSERT_TRUE(signIn->swapWatch());
    EXPECT_FALSE(signIn->swapWatch()->isValid());
}

TEST_F(SwapWatch, ANewWatchReplacesTheLastOne) {
    signIn->watchSwap();
    sim.loop.advance(10);
    signIn->watchSwap();
    // The first watch was due at 15. At 20 there is still no stop, so the second call replaced it.
    // The second is due at 10 + 15 = 25, and the next step reaches 26.
    sim.loop.advance(10);
    EXPECT_EQ(view().stops, 0);
    sim.loop.advance(6);
    EXPECT_EQ(view().stops, 1);
}

TEST_F(SwapWatch, AHungSwapRestartsTheAppOnceAndRecordsWhen) {
    startSignIn();
    signedIn();
    sim.log.clear();
    sim.loop.advance(15);
    // The watchdog is due exactly at the end of the advance, so the clock read here equals the
    // time stored with the restart.
    const double now = sim.loop.now().sinceEpoch;
    // The time is written after the restart was accepted. With the opposite order, a refused
    // restart would count as one and block the automatic restart for ten minutes.
    EXPECT_EQ(logged({"web.", "defaults.", "shell."}),
              (std::vector<std::string>{"web.stopLoading", "shell.restart",
                                        "defaults.set swapRestarted " + std::to_string(now)}));
    EXPECT_TRUE(window().sheets.empty());
}

TEST_F(SwapWatch, ARestartThatCannotHappenIsNotCountedAndTheUserIsAsked) {
    shell->restarts = false;
    startSignIn();
    signedIn();
    sim.log.clear();
    sim.loop.advance(15);
    EXPECT_EQ(logged({"web.", "defaults.", "shell."}), (std::vector<std::string>{"web.stopLoading", "shell.restart"}));
    EXPECT_FALSE(sim.defaults.values.contains("swapRestarted"));
    ASSERT_EQ(window().sheets.size(), 1U);
    EXPECT_EQ(window().sheets[0].alert.message, "Couldn't sign in");
}

// An automatic restart needs more than 600 seconds since the recorded one: 601 restarts, 600 asks.
// A recorded time 100 seconds in the future, as after the clock was set back, asks as well.
TEST_F(SwapWatch, AnotherHangWithinTenMinutesOfTheLastRestartAsksTheUser) {
    const struct {
        double restartedAgo;
        bool restarts;
    } cases[] = {{601, true}, {600, false}, {10, false}, {-100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restartedAgo);
        sim.log.clear();
        window().sheets.clear();
        sim.defaults.values["swapRestarted"] = sim.loop.now().sinceEpoch - c.restartedAgo;
        signIn->swapHung();
        EXPECT_EQ(logged({"shell.restart"}).size(), c.restarts ? 1U : 0U);
        EXPECT_EQ(window().sheets.size(), c.restarts ? 0U : 1U);
    }
}

TEST_F(SwapWatch, TheAlertRestartsOrGoesHome) {
    const struct {
        std::optional<std::size_t> button;
        bool restartWorks;
        bool restarts;
        bool saysItCannot;
        bool goesHome;
    } cases[] = {
        {0, true, true, false, false},
        {0, false, true, true, true},
        {1, true, false, false, true},
        {std::nullopt, true, false, false, true},
    };
    for (const auto& c : cases) {
        // In the trace, 99 stands for a sheet that was dismissed without a button.
        SCOPED_TRACE(testing::Message() << c.button.value_or(99) << " " << c.restartWorks);
        shell->restarts = c.restartWorks;
        sim.log.clear();
        view().loads.clear();
        // Hides the window first, so that the key check below shows swapHung bringing it back and
        // not a state left by the previous case.
        window().orderOut();
        // A restart recorded at this very moment lies within the ten minutes, so swapHung has to
        // ask instead of restarting by itself.
        sim.defaults.values["swapRestarted"] = sim.loop.now().sinceEpoch;
        signIn->swapHung();
        EXPECT_TRUE(window().key);
        ASSERT_EQ(window().sheets.size(), 1U);
        const AlertSheet& alert = window().sheets[0].alert;
        EXPECT_EQ(alert.message, "Couldn't sign in");
        EXPECT_EQ(alert.informative, "Brindlow got stuck finishing your sign-in. Restart it to try again.");
        EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Restart Brindlow", "Cancel"}));

        ASSERT_TRUE(window().pressButton(c.button));
        // This counts attempts: a restart that fails is logged too, which is why the second case
        // expects one.
        EXPECT_EQ(logged({"shell.restart"}).size(), c.restarts ? 1U : 0U);
        // A restart that failed is not left at that: the user hears it cannot happen.
        ASSERT_EQ(window().sheets.size(), c.saysItCannot ? 1U : 0U);
        if (c.saysItCannot) {
            EXPECT_EQ(window().sheets[0].alert.message, "Brindlow can't restart itself");
            // The view goes home only after the second alert has been answered.
            EXPECT_TRUE(view().loads.empty());
            ASSERT_TRUE(window().pressButton(0));
        }
        ASSERT_EQ(view().loads.size(), c.goesHome ? 1U : 0U);
        if (c.goesHome) {
            EXPECT_EQ(view().loads[0].url.absoluteString(), "https://app.example.com/");
        }
    }
}

TEST_F(SwapWatch, WithItsProgramGoneTheAppKeepsRunningAndSaysItCannotRestart) {
    // With restartable off, the question whether to restart is skipped: a due restart and a recent
    // one both lead straight to this alert.
    shell->restartable = false;
    const struct {
        const char* name;
        std::optional<double> restartedAgo;  // none: never
        std::optional<std::size_t> button;
    } cases[] = {
        {"an automatic restart is due", std::nullopt, 0},
        {"the last one was a minute ago", 60, 0},
        {"dismissed", 60, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.log.clear();
        view().loads.clear();
        window().sheets.clear();
        window().orderOut();
        if (c.restartedAgo) {
            sim.defaults.values["swapRestarted"] = sim.loop.now().sinceEpoch - *c.restartedAgo;
        } else {
            sim.defaults.values.erase("swapRestarted");
        }
        // Compares the whole store, so that neither a new swapRestarted nor a change to the old
        // one goes unnoticed.
        const auto restartedBefore = sim.defaults.values;
        signIn->swapHung();

        EXPECT_EQ(sim.defaults.values, restartedBefore);
        EXPECT_TRUE(window().key);
        ASSERT_EQ(window().sheets.size(), 1U);
        const AlertSheet& alert = window().sheets[0].alert;
        EXPECT_EQ(alert.message, "Brindlow can't restart itself");
        EXPECT_EQ(alert.informative, "Quit Brindlow and open it again.");
        EXPECT_EQ(alert.buttons, (std::vector<std::string>{"OK"}));
        EXPECT_TRUE(view().loads.empty());

        // The stopped view goes home, as after Cancel.
        ASSERT_TRUE(window().pressButton(c.button));
        EXPECT_TRUE(window().sheets.empty());
        ASSERT_EQ(view().loads.size(), 1U);
        EXPECT_EQ(view().loads[0].url.absoluteString(), "https://app.example.com/");
    }
}

}  // namespace
}  // namespace brindlow::test
