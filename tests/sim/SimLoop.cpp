/*
 * Runs timers and posted work on a clock that moves only when told to. Each timer is one entry
 * shared by the pending list, the history and the handle given to the caller, so invalidating the
 * handle is seen by the loop. Advancing repeatedly picks the earliest due entry, moves the clock
 * to it, fires it and drains the posted work.
 */
#include "SimLoop.h"

#include <algorithm>

namespace brindlow::sim {

class SimLoop::SimTimer final : public Timer {
public:
    explicit SimTimer(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
    // Dropping the handle cancels the timer, so a caller must keep it for as long as the timer
    // should fire.
    ~SimTimer() override { entry_->valid = false; }
    SimTimer(const SimTimer&) = delete;
    SimTimer& operator=(const SimTimer&) = delete;

    void invalidate() override { entry_->valid = false; }
    bool isValid() const override { return entry_->valid; }

private:
    std::shared_ptr<Entry> entry_;
};

SimLoop::SimLoop(Instant start) : now_(start) {}

std::unique_ptr<Timer> SimLoop::oneShot(Seconds after, std::function<void()> action) {
    return schedule(after, false, std::move(action));
}

std::unique_ptr<Timer> SimLoop::repeating(Seconds interval, std::function<void()> action) {
    return schedule(interval, true, std::move(action));
}

std::unique_ptr<Timer> SimLoop::schedule(Seconds delay, bool repeats, std::function<void()> action) {
    auto entry = std::make_shared<Entry>();
    entry->order = nextOrder_++;
    entry->due = now_ + delay;
    entry->interval = delay;
    entry->repeats = repeats;
    entry->action = std::move(action);
    entries_.push_back(entry);
    history_.push_back(entry);
    return std::make_unique<SimTimer>(std::move(entry));
}

void SimLoop::post(Once<void()> work) { posted_.push_back(std::move(work)); }

void SimLoop::runPosted() {
    while (!posted_.empty()) {
        // Taken off the queue before it runs, since the work may post more.
        auto work = std::move(posted_.front());
        posted_.pop_front();
        work();
    }
}

void SimLoop::setNow(Instant at) {
    const Seconds jump = at - now_;
    // Shifting due times with the clock keeps the time left: at 100 with a timer due at 110,
    // setting the clock to 50 makes it due at 60.
    for (const auto& entry : entries_) entry->due = entry->due + jump;
    now_ = at;
}

void SimLoop::advance(Seconds by) {
    const Instant target = now_ + by;
    runPosted();
    for (;;) {
        // Cancelled entries are dropped here on each pass, while history_ keeps them for
        // scheduled().
        std::erase_if(entries_, [](const auto& e) { return !e->valid; });
        auto next = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a->due < b->due || (a->due == b->due && a->order < b->order);
        });
        if (next == entries_.end() || (*next)->due > target) break;
        auto entry = *next;
        now_ = std::max(now_, entry->due);
        // Rescheduling counts from the due time: advancing by 10 fires a 3-second timer at 3, 6
        // and 9 and leaves it due at 12. A repeating timer with interval 0 fires once, because its
        // due time would never pass the target.
        if (entry->repeats && entry->interval > 0) {
            entry->due = entry->due + entry->interval;
        } else {
            entry->valid = false;
        }
        ++entry->firings;
        auto action = entry->action;  // the action may drop its own timer
        action();
        runPosted();
    }
    now_ = std::max(now_, target);
}

std::size_t SimLoop::liveTimers() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->valid; }));
}

std::vector<SimLoop::Scheduled> SimLoop::scheduled() const {
    std::vector<Scheduled> all;
    for (const auto& e : history_) all.push_back(Scheduled{e->interval, e->repeats, e->valid, e->firings});
    return all;
}

}  // namespace brindlow::sim
