#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Timer.h"

namespace brindlow::sim {

// A virtual main loop: the clock stands still until a test advances it; timers then fire in time
// order (ties in the order they were scheduled), and posted work runs after each firing.
class SimLoop final : public Clock, public Timers, public MainQueue {
public:
    explicit SimLoop(Instant start = Instant{1'700'000'000.0});

    Instant now() const override { return now_; }
    std::unique_ptr<Timer> oneShot(Seconds after, std::function<void()> action) override;
    std::unique_ptr<Timer> repeating(Seconds interval, std::function<void()> action) override;
    void post(Once<void()> work) override;

    // Runs posted work (including work it posts) until none is left.
    void runPosted();
    // Moves the clock forward by `by` seconds, firing what falls due on the way.
    void advance(Seconds by);
    // Sets the wall clock without firing anything (a clock set back or forward by the user). Timers
    // keep the time they had left, as the real ones do: they run on the monotonic clock.
    void setNow(Instant at);

    // Timers that are scheduled and not invalidated.
    std::size_t liveTimers() const;

    // Every timer ever scheduled, in scheduling order.
    struct Scheduled {
        Seconds interval = 0;
        bool repeats = false;
        bool live = false;
        int firings = 0;
    };
    std::vector<Scheduled> scheduled() const;
    std::size_t postedCount() const { return posted_.size(); }

private:
    struct Entry {
        std::uint64_t order = 0;
        Instant due;
        Seconds interval = 0;
        bool repeats = false;
        bool valid = true;
        int firings = 0;
        std::function<void()> action;
    };
    class SimTimer;

    std::unique_ptr<Timer> schedule(Seconds delay, bool repeats, std::function<void()> action);

    Instant now_;
    std::uint64_t nextOrder_ = 0;
    std::vector<std::shared_ptr<Entry>> entries_;
    std::vector<std::shared_ptr<Entry>> history_;
    std::deque<Once<void()>> posted_;
};

}  // namespace brindlow::sim
