#include "PollingHarness.h"

namespace brindlow::test {
namespace {

using NotificationClicks = PollingTest;

TEST_F(NotificationClicks, CompletionComesBeforeTheActionRuns) {
    auto clicked = sim.notifications.click({{"update", "1"}});
    EXPECT_TRUE(clicked->answered);
    EXPECT_TRUE(sim.opener.opened.empty());
    sim.loop.runPosted();
    ASSERT_EQ(sim.opener.opened.size(), 1u);
    EXPECT_EQ(sim.opener.opened[0].absoluteString(), "https://www.example.org/download/Brindlow.dmg");
}

}  // namespace
}  // namespace brindlow::test
