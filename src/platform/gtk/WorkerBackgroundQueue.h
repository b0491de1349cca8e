#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/BackgroundQueue.h"
#include "platform/MainQueue.h"

namespace brindlow::gtk {

// One worker thread, started on first use, runs the work in the order it came and posts each
// continuation to the main queue. Work here waits on devices and the keyring, one at a time (the
// password check has threads of its own: a PAM module may never return). When the queue goes, work
// not started yet is dropped and the piece running is waited for.
class WorkerBackgroundQueue final : public BackgroundQueue {
public:
    explicit WorkerBackgroundQueue(MainQueue& main);
    WorkerBackgroundQueue(const WorkerBackgroundQueue&) = delete;
    WorkerBackgroundQueue& operator=(const WorkerBackgroundQueue&) = delete;
    ~WorkerBackgroundQueue() override;

    void run(Once<void()> work, Once<void()> then) override;

private:
    struct Job {
        Once<void()> work;
        Once<void()> then;
    };
    void serve();

    MainQueue& main_;
    std::mutex mutex_;
    std::condition_variable woken_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace brindlow::gtk
