/*
 * Passes jobs from callers to a worker thread through a deque; mutex_ guards it, the stop flag and
 * the thread's start.
 */
#include "platform/gtk/WorkerBackgroundQueue.h"

#include <utility>

namespace brindlow::gtk {

WorkerBackgroundQueue::WorkerBackgroundQueue(MainQueue& main) : main_(main) {}

WorkerBackgroundQueue::~WorkerBackgroundQueue() {
    std::deque<Job> dropped;
    {
        const std::lock_guard hold(mutex_);
        stopping_ = true;
        dropped.swap(jobs_);
    }
    woken_.notify_all();
    if (worker_.joinable()) worker_.join();
    // `dropped` goes here, on the main loop's thread, with the continuations it holds.
}

void WorkerBackgroundQueue::run(Once<void()> work, Once<void()> then) {
    {
        const std::lock_guard hold(mutex_);
        if (stopping_) return;
        jobs_.push_back({std::move(work), std::move(then)});
        if (!worker_.joinable()) worker_ = std::thread([this] { serve(); });
    }
    woken_.notify_one();
}

void WorkerBackgroundQueue::serve() {
    for (;;) {
        Job job;
        {
            std::unique_lock hold(mutex_);
            // The condition also covers a wake sent before the worker began to wait.
            woken_.wait(hold, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs unlocked, so callers can queue more meanwhile.
        job.work();
        // Destroys the work and its captures on this thread before the continuation can run on the
        // main one.
        job.work = {};
        main_.post(std::move(job.then));
    }
}

}  // namespace brindlow::gtk
