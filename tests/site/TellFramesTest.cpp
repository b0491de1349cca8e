#include "site/TellFrames.h"

#include <gtest/gtest.h>

#include "web/NodeScript.h"

namespace brindlow {
namespace {

TEST(TellFrames, WrapsTheEventInTheFrameLoop) {
    EXPECT_EQ(tellFramesScript("new Event('email-id-copied')"),
              "for (const w of [window, ...Array.from(document.querySelectorAll('iframe'), (f) => f.contentWindow)]) {\n"
              "  try { w.dispatchEvent(new Event('email-id-copied')); } catch (e) {}\n"
              "}");
}

TEST(TellFrames, TopWindowFirstThenEachIframeInOrderEachWithItsOwnEvent) {
    BRINDLOW_REQUIRE_NODE();
    // The second iframe is of another origin: it refuses, and its event object (the third) reaches no one.
    EXPECT_EQ(test::eventsInFramePage(tellFramesScript("new Event('email-id-copied')")),
              "top:email-id-copied:1 one:email-id-copied:2 two:email-id-copied:4");
}

}  // namespace
}  // namespace brindlow
