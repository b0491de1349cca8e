/*
 * Checks the script that raises an event in the top window and in each iframe, first as exact text
 * and then by running it in Node against a small fake page.
 */
#include "web/TellFrames.h"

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

// A stand-in page: a top window and three iframes, the second of another origin (it throws).
constexpr const char* kPage = R"(
const order = [];
let made = 0;
class Event { constructor(type) { this.type = type; this.serial = ++made; } }
const frame = (name, refuses) => ({ dispatchEvent(e) { if (refuses) throw new Error('denied'); order.push(name + ':' + e.type + ':' + e.serial); } });
const window = frame('top', false);
const frames = [frame('one', false), frame('other', true), frame('two', false)];
const document = { querySelectorAll(sel) { return sel === 'iframe' ? frames.map((w) => ({ contentWindow: w })) : []; } };
)";

// The event expression sits inside the loop, so it is evaluated anew for every window. Serial 3 is
// made for the frame "other", whose dispatchEvent throws; the catch swallows that, and "two" still
// gets its event, with serial 4.
TEST(TellFrames, TopWindowFirstThenEachIframeInOrderEachWithItsOwnEvent) {
    BRINDLOW_REQUIRE_NODE();
    const auto out = test::runNode(std::string(kPage) + tellFramesScript("new Event('email-id-copied')") +
                                   ";\nconsole.log(order.join(' '));\n");
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, "top:email-id-copied:1 one:email-id-copied:2 two:email-id-copied:4\n");
}

}  // namespace
}  // namespace brindlow
