/*
 * Checks the list of calls: when opening an address raises a listed window and when it makes a new
 * one, and how long closed windows stay listed. A window matches by the address its view shows
 * now, and only while it is open.
 */
#include <gtest/gtest.h>

#include <string>

#include "calls/CallsFixture.h"

namespace brindlow::test {
namespace {

using CallsTest = CallsFixture;

TEST_F(CallsTest, TheSameCallTwiceGivesOneWindowRaisedTheSecondTime) {
    // The two addresses differ only in query and fragment, which do not count when calls are
    // compared.
    open(room1 + std::string("?from=mail"));
    // Hidden first, so that being visible at the end proves it was raised.
    window().orderOut();
    open(room1 + std::string("?from=chat#video"));

    EXPECT_EQ(calls->calls().size(), 1U);
    EXPECT_EQ(sim.engine.made(), 1U);
    EXPECT_EQ(sim.app.windowsMade(), 1U);
    EXPECT_TRUE(window().visible);
    EXPECT_TRUE(window().key);
    // Raising loads nothing; the page and its running call are left as they are.
    EXPECT_EQ(view().loads.size(), 1U);
}

TEST_F(CallsTest, TwoCallsGiveTwoWindowsListedOldestFirst) {
    open(room1);
    open(room2);
    ASSERT_EQ(calls->calls().size(), 2U);
    EXPECT_EQ(&call(0).web(), sim.engine.view(0));
    EXPECT_EQ(&call(1).web(), sim.engine.view(1));
    EXPECT_EQ(view(1).loads.at(0).url.absoluteString(), room2);
}

TEST_F(CallsTest, AWindowWhosePageMovedOnNoLongerMatches) {
    open(room1);
    // The longer path is a different address, so room1 is no longer found.
    view().show(room1 + std::string("/lobby"));
    open(room1);
    EXPECT_EQ(calls->calls().size(), 2U);
}

TEST_F(CallsTest, AClosedWindowIsListedForTwoSecondsAndNeverRaised) {
    open(room1);
    window().userCloses();
    EXPECT_EQ(calls->calls().size(), 1U);

    // Its view shows "about:blank" now: the same call gets a new window.
    open(room1);
    ASSERT_EQ(calls->calls().size(), 2U);
    EXPECT_FALSE(window(0).visible);
    EXPECT_TRUE(window(1).visible);

    sim.loop.advance(2);
    ASSERT_EQ(calls->calls().size(), 1U);
    EXPECT_EQ(&call(0).web(), sim.engine.view(1));
}

TEST_F(CallsTest, ALeftCallWhosePageStillShowsIsNeverRaisedAgain) {
    open(room1);
    ASSERT_TRUE(say("callLeft", "left"));
    sim.loop.runPosted();
    ASSERT_TRUE(window(0).closed);
    // An engine may still report the call's address while the blank page loads.
    view(0).currentUrl = Url::parse(room1);

    open(room1);
    ASSERT_EQ(calls->calls().size(), 2U);
    EXPECT_FALSE(window(0).visible);
    EXPECT_TRUE(window(1).visible);
    EXPECT_TRUE(window(1).key);
}

TEST_F(CallsTest, ClosingEveryCallClosesEachAndEachLeavesAfterItsGrace) {
    calls->closeCalls();
    EXPECT_TRUE(calls->calls().empty());

    open(room1);
    // The calls open a second apart but close together, so both leave two seconds after the close,
    // whatever their age.
    sim.loop.advance(1);
    open(room2);
    calls->closeCalls();
    EXPECT_TRUE(window(0).closed);
    EXPECT_TRUE(window(1).closed);
    EXPECT_EQ(calls->calls().size(), 2U);

    sim.loop.advance(2);
    EXPECT_TRUE(calls->calls().empty());
}

TEST_F(CallsTest, AWindowClosingAfterTheListIsGoneDoesNothing) {
    open(room1);
    // This reference keeps the call window alive past its list, so its close has to cope with the
    // list being gone.
    auto kept = calls->calls()[0];
    calls.reset();
    kept->close();
    sim.loop.advance(2);
    EXPECT_TRUE(kept->hasClosed());
}

}  // namespace
}  // namespace brindlow::test
