// The injected leave script, run by a real script engine against a small page with a virtual clock.
#include <gtest/gtest.h>

#include <string>

#include "calls/CallWindow.h"
#include "web/NodeScript.h"

namespace brindlow {
namespace {

// The page: a document whose leave buttons a test adds and removes, a mutation observer the test
// fires, intervals on a virtual clock, and the two handlers, which record what they hear and when.
constexpr const char* kPage = R"(
let now = 0;
let nextTimer = 1;
const timers = [];
const heard = [];
let leaveButtons = 0;
const clickListeners = [];
let observed = null;
global.setInterval = (fn, ms) => { const t = { id: nextTimer++, fn, ms, due: now + ms, live: true }; timers.push(t); return t.id; };
global.clearInterval = (id) => { for (const t of timers) if (t.id === id) t.live = false; };
global.document = {
  documentElement: { name: 'html' },
  addEventListener: (type, fn, capture) => { if (type === 'click' && capture === true) clickListeners.push(fn); },
  querySelector: (selector) => (selector === 'button.leave' && leaveButtons > 0 ? { leave: true } : null),
};
global.MutationObserver = class {
  constructor(callback) { this.callback = callback; }
  observe(target, options) { observed = { target: target.name, options, fire: () => this.callback([]) }; }
};
global.webkit = { messageHandlers: {
  callLeft: { postMessage: (body) => heard.push(now + ' callLeft ' + JSON.stringify(body)) },
  callOn: { postMessage: (body) => heard.push(now + ' callOn ' + JSON.stringify(body)) },
} };
const advance = (ms) => {
  const end = now + ms;
  for (;;) {
    const next = timers.filter((t) => t.live && t.due <= end).sort((a, b) => a.due - b.due)[0];
    if (!next) break;
    now = next.due;
    next.due += next.ms;
    next.fn();
  }
  now = end;
};
const buttons = (n) => { leaveButtons = n; observed.fire(); };
const click = (onLeave) => {
  const target = { closest: (selector) => (onLeave && selector === 'button.leave' ? { leave: true } : null) };
  for (const listener of clickListeners) listener({ target });
};
)";

std::string run(const std::string& scenario) {
    const auto out = test::runNode(std::string(kPage) + CallWindow::leaveCloses + ";\n" + scenario +
                                   "\nconsole.log(heard.join('\\n'));\n");
    return out.value_or("(the script failed)");
}

TEST(LeaveScript, WatchesTheWholeDocument) {
    BRINDLOW_REQUIRE_NODE();
    EXPECT_EQ(run("heard.push(JSON.stringify(observed.target) + ' ' + JSON.stringify(observed.options));"),
              "\"html\" {\"childList\":true,\"subtree\":true}\n");
}

TEST(LeaveScript, ReportsTheCallOnlyWhenItStartsOrEnds) {
    BRINDLOW_REQUIRE_NODE();
    // Starts from no call: mutations without a leave button say nothing; a second button changes nothing.
    EXPECT_EQ(run("buttons(0); advance(50); buttons(1); buttons(2); advance(50); buttons(1); buttons(0); buttons(0);"),
              "50 callOn true\n100 callOn false\n");
}

TEST(LeaveScript, LeavingIsReportedOnceTheLeaveButtonIsGone) {
    BRINDLOW_REQUIRE_NODE();
    // The button vanishes 250 ms after the click; the next look, at 300 ms, finds it gone.
    EXPECT_EQ(run("buttons(1); click(true); advance(250); buttons(0); advance(5000);"),
              "0 callOn true\n250 callOn false\n300 callLeft \"left\"\n");
}

TEST(LeaveScript, LeavingIsReportedAfterThreeSecondsWhenTheButtonStays) {
    BRINDLOW_REQUIRE_NODE();
    EXPECT_EQ(run("buttons(1); click(true); advance(10000);"), "0 callOn true\n3000 callLeft \"left\"\n");
}

TEST(LeaveScript, ClicksElsewhereAreNotLeaving) {
    BRINDLOW_REQUIRE_NODE();
    EXPECT_EQ(run("buttons(1); click(false); advance(10000); buttons(0);"), "0 callOn true\n10000 callOn false\n");
}

}  // namespace
}  // namespace brindlow
