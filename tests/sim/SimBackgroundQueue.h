#pragma once

#include <deque>
#include <utility>

#include "SimLoop.h"
#include "platform/BackgroundQueue.h"

namespace brindlow::sim {

// Background work waits until the test lets it run (on the test's thread, in order); each piece's
// continuation is then posted to the virtual main loop, as a real queue would hop back.
class SimBackgroundQueue final : public BackgroundQueue {
public:
    explicit SimBackgroundQueue(SimLoop& loop) : loop_(loop) {}

    void run(Once<void()> work, Once<void()> then) override { pending_.push_back({std::move(work), std::move(then)}); }

    std::size_t pending() const { return pending_.size(); }
    // Runs every piece of work waiting now, then the main loop's posted work.
    void runAll() {
        auto now = std::move(pending_);
        pending_.clear();
        for (auto& job : now) {
            job.work();
            loop_.post(std::move(job.then));
        }
        loop_.runPosted();
    }

private:
    struct Job {
        Once<void()> work;
        Once<void()> then;
    };
    SimLoop& loop_;
    std::deque<Job> pending_;
};

}  // namespace brindlow::sim
