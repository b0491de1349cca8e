#include "calls/Calls.h"

#include <algorithm>

#include "platform/Weakly.h"

namespace brindlow {

namespace {

// Two absent hosts count as the same host; query and fragment are not compared. A closed window
// waiting out its grace shows nothing, whatever address its engine still reports.
bool showsCall(const CallWindow& call, const Url& url) {
    if (call.hasClosed()) return false;
    const std::optional<Url> shown = call.url();
    return shown && shown->host() == url.host() && shown->path() == url.path();
}

}  // namespace

Calls::Calls(Platform& platform) : platform_(platform) {}

void Calls::openCall(const Url& url) {
    const auto same = std::find_if(calls_.begin(), calls_.end(), [&](const auto& call) { return showsCall(*call, url); });
    if (same != calls_.end()) {
        (*same)->raise();
        return;
    }
    calls_.push_back(CallWindow::make(platform_, url, weakly(shared_from_this(), [](Calls& me, CallWindow& gone) {
        std::erase_if(me.calls_, [&](const auto& call) { return call.get() == &gone; });
    })));
}

void Calls::closeCalls() {
    // Each leaves the list through its own `closed` callback, 2 seconds after it closed.
    const auto open = calls_;
    for (const auto& call : open) call->close();
}

}  // namespace brindlow
