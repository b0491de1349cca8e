/*
 * Checks what navigationStarted does to a swap watch timer: the timer is invalidated, so its
 * callback does not run, but the pointer to it stays set.
 */
#include <gtest/gtest.h>

#include <memory>

#include "signin/SignIn.h"
#include "sim/SimPlatform.h"

namespace brindlow::test {
namespace {

class SignInTest : public ::testing::Test {
protected:
    sim::SimPlatform sim;
    std::shared_ptr<SignIn> signIn = std::make_shared<SignIn>();
};

TEST_F(SignInTest, AStartedLoadStopsTheSwapWatchAndKeepsTheTimer) {
    int fired = 0;
    signIn->swapWatch = sim.loop.oneShot(15, [&fired] { ++fired; });
    signIn->navigationStarted();
    ASSERT_NE(signIn->swapWatch, nullptr);
    EXPECT_FALSE(signIn->swapWatch->isValid());
    // Goes past the timer's due time of 15, so a timer that was still live would have fired by
    // now.
    sim.loop.advance(20);
    EXPECT_EQ(fired, 0);
}

TEST_F(SignInTest, AStartedLoadWithoutASwapWatchChangesNothing) {
    signIn->navigationStarted();
    EXPECT_EQ(signIn->swapWatch, nullptr);
}

}  // namespace
}  // namespace brindlow::test
