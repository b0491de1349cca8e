/*
 * Checks timers and posted work by turning the default main context on the test's own thread.
 * Callbacks run inside runUntil, so they can change plain locals captured by reference. To show
 * that something does not happen, a test starts a later one-shot as a fence and looks at its
 * counters once the fence has run.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/gtk/GLibMainQueue.h"

namespace brindlow::gtk {
namespace {

// Turns the default main context until `done` holds.
template <typename Done>
void runUntil(Done done) {
    while (!done()) g_main_context_iteration(nullptr, TRUE);
}

TEST(GLibMainQueue, OneShotFiresOnceAndRepeatingKeepsGoingUntilInvalidated) {
    GLibMainQueue loop;
    int once = 0;
    int repeated = 0;
    auto oneShot = loop.oneShot(0.001, [&] { ++once; });
    std::unique_ptr<Timer> repeating;
    repeating = loop.repeating(0.001, [&] {
        // The third call ends the timer from inside its own callback, so the handle is declared
        // before the lambda that captures it.
        if (++repeated == 3) repeating->invalidate();
    });
    runUntil([&] { return once == 1 && repeated == 3; });
    EXPECT_FALSE(oneShot->isValid());
    EXPECT_FALSE(repeating->isValid());

    bool fence = false;
    auto after = loop.oneShot(0.005, [&] { fence = true; });
    runUntil([&] { return fence; });
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 3);
}

TEST(GLibMainQueue, ADroppedOrInvalidatedTimerNeverFires) {
    GLibMainQueue loop;
    bool fired = false;
    // The returned handle is a temporary, destroyed at the end of this statement, and that alone
    // must cancel the timer.
    loop.oneShot(0.001, [&] { fired = true; });
    auto invalidated = loop.oneShot(0.001, [&] { fired = true; });
    invalidated->invalidate();
    EXPECT_FALSE(invalidated->isValid());
    bool fence = false;
    auto later = loop.oneShot(0.01, [&] { fence = true; });
    runUntil([&] { return fence; });
    EXPECT_FALSE(fired);
}

TEST(GLibMainQueue, ATimerMayDropItsOwnHandleWhileFiring) {
    GLibMainQueue loop;
    int fired = 0;
    std::unique_ptr<Timer> self;
    self = loop.repeating(0.001, [&] {
        ++fired;
        // Comes last in the callback, because dropping the timer may destroy the closure that is
        // running.
        self.reset();
    });
    bool fence = false;
    auto later = loop.oneShot(0.02, [&] { fence = true; });
    runUntil([&] { return fence; });
    EXPECT_EQ(fired, 1);
}

TEST(GLibMainQueue, PostedWorkRunsLaterInOrderFromAnyThread) {
    GLibMainQueue loop;
    std::vector<std::string> ran;
    loop.post([&] {
        ran.push_back("first");
        loop.post([&] { ran.push_back("posted while running"); });
    });
    loop.post([&] { ran.push_back("second"); });
    EXPECT_TRUE(ran.empty());
    std::thread other([&] { loop.post([&] { ran.push_back("from another thread"); }); });
    // Joining before the loop turns fixes the order: this post is queued before "first" runs and
    // adds the fourth entry.
    other.join();
    runUntil([&] { return ran.size() == 4; });
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "from another thread", "posted while running"}));
}

}  // namespace
}  // namespace brindlow::gtk
