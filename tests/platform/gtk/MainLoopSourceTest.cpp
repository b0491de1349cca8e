#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include "platform/gtk/MainLoopSource.h"

namespace brindlow::gtk {
namespace {

using namespace std::chrono_literals;

// Turns the default main context until `done` holds.
template <typename Done>
void runUntil(Done done) {
    while (!done()) g_main_context_iteration(nullptr, TRUE);
}

// Lets every source due within `span` run: a fence source started last runs after them.
void runFor(std::chrono::milliseconds span) {
    bool fence = false;
    MainLoopSource later;
    later.after(span, [&] { fence = true; });
    runUntil([&] { return fence; });
}

// Counts GLib's complaints, such as removing a source id that is no longer there.
class MainLoopSourceTest : public testing::Test {
protected:
    void SetUp() override {
        handler_ = g_log_set_handler(
            "GLib", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
            +[](const gchar*, GLogLevelFlags, const gchar*, gpointer seen) { ++*static_cast<int*>(seen); },
            &complaints_);
    }
    void TearDown() override { g_log_remove_handler("GLib", handler_); }

    int complaints_ = 0;

private:
    guint handler_ = 0;
};

TEST_F(MainLoopSourceTest, AOneShotRunsOnceAndIsNoLongerPendingWhileItRuns) {
    MainLoopSource source;
    int ran = 0;
    std::optional<bool> pendingWhileRunning;
    source.after(1ms, [&] {
        ++ran;
        pendingWhileRunning = source.pending();
    });
    EXPECT_TRUE(source.pending());
    runUntil([&] { return ran > 0; });
    runFor(5ms);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(pendingWhileRunning, false);
    EXPECT_FALSE(source.pending());
}

TEST_F(MainLoopSourceTest, TheOwnersEndRemovesItsSource) {
    bool ran = false;
    {
        MainLoopSource source;
        source.after(1ms, [&] { ran = true; });
        MainLoopSource idle;
        idle.idle([&] { ran = true; });
    }
    runFor(10ms);
    EXPECT_FALSE(ran);
}

TEST_F(MainLoopSourceTest, StartingAnotherReplacesTheOneHeld) {
    MainLoopSource source;
    int first = 0;
    int second = 0;
    source.after(1ms, [&] { ++first; });
    source.idle([&] { ++second; });
    runFor(10ms);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(MainLoopSourceTest, ARepeatingSourceRunsUntilStopped) {
    MainLoopSource source;
    int ran = 0;
    source.after(1ms, [&] {
        if (++ran == 3) source.stop();
    }, MainLoopSource::Repeat::always);
    runUntil([&] { return ran == 3; });
    runFor(10ms);
    EXPECT_EQ(ran, 3);
    EXPECT_FALSE(source.pending());
}

// A one-shot's source is gone once it has run: stopping, replacing or dropping its owner then must
// not remove it a second time (GLib complains of a missing id, or removes the source that has since
// been given that id).
TEST_F(MainLoopSourceTest, ASourceThatEndedItselfIsNotRemovedAgain) {
    auto source = std::make_unique<MainLoopSource>();
    bool ran = false;
    source->after(1ms, [&] { ran = true; });
    runUntil([&] { return ran; });
    bool other = false;
    MainLoopSource unrelated;
    unrelated.after(1ms, [&] { other = true; });
    source->stop();
    source->after(1ms, [] {});
    runFor(5ms);
    source.reset();
    runUntil([&] { return other; });
    EXPECT_EQ(complaints_, 0);
}

TEST_F(MainLoopSourceTest, AnActionMayStartItsNextOneOrDropItsOwner) {
    MainLoopSource source;
    int ran = 0;
    std::function<void()> again = [&] {
        if (++ran < 3) source.idle(again);
    };
    source.idle(again);
    runUntil([&] { return ran == 3; });
    EXPECT_FALSE(source.pending());

    auto owned = std::make_unique<MainLoopSource>();
    bool dropped = false;
    owned->after(1ms, [&] {
        owned.reset();
        dropped = true;
    }, MainLoopSource::Repeat::always);
    runUntil([&] { return dropped; });
    runFor(5ms);
    EXPECT_EQ(complaints_, 0);
}

}  // namespace
}  // namespace brindlow::gtk
