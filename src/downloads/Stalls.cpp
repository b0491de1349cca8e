#include <vector>

#include "base/Settings.h"
#include "downloads/Downloads.h"
#include "platform/Weakly.h"

namespace brindlow {

namespace {
// How often the running downloads are looked at: a stall shows within this much of its limit.
constexpr Seconds lookEvery = 5.0;
}  // namespace

// The engine gives a download no time-out of its own: a server that stops sending, and keeps the
// connection open, would hold it, its file and the page's progress for ever.
void Downloads::watch(const std::shared_ptr<Download>& download) {
    Held& held = hold(download);
    held.received = download->receivedBytes();
    held.quiet = 0;
    if (!stallTimer_)
        stallTimer_ = platform_.timers.repeating(lookEvery, weakly(shared_from_this(), [](Downloads& self) {
                                                     self.lookForStalls();
                                                 }));
}

void Downloads::unwatch() {
    if (held_.empty()) stallTimer_.reset();
}

void Downloads::lookForStalls() {
    std::vector<std::shared_ptr<Download>> stalls;
    for (auto& [id, watched] : held_) {
        const std::int64_t received = watched.download->receivedBytes();
        if (received != watched.received) {
            watched.received = received;
            watched.quiet = 0;
            continue;
        }
        watched.quiet += lookEvery;
        if (watched.quiet >= settings().downloadStall) stalls.push_back(watched.download);
    }
    for (const auto& download : stalls) stalled(download);
}

// Ends it as the engine ends a failed download, at once: whatever the engine still says about it
// comes to no one.
void Downloads::stalled(const std::shared_ptr<Download>& download) {
    download->setDelegate({});
    download->cancel();
    didFail(download);
}

}  // namespace brindlow
