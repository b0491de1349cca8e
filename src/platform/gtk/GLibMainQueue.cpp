#include "platform/gtk/GLibMainQueue.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <utility>

#include "platform/gtk/MainLoopSource.h"

namespace brindlow::gtk {

// Posted work waits here; one idle source drains it, so the order is the order of posting.
struct GLibMainQueue::Queue {
    std::mutex mutex;
    std::deque<Once<void()>> work;
    bool drainPending = false;
    bool closed = false;
};

// A timer is its source: pending until a one-shot begins to run or the timer is invalidated.
class GLibMainQueue::GLibTimer final : public Timer {
public:
    GLibTimer() = default;
    GLibTimer(const GLibTimer&) = delete;
    GLibTimer& operator=(const GLibTimer&) = delete;
    ~GLibTimer() override = default;

    MainLoopSource& source() { return source_; }
    void invalidate() override { source_.stop(); }
    bool isValid() const override { return source_.pending(); }

private:
    MainLoopSource source_;
};

GLibMainQueue::GLibMainQueue() : queue_(std::make_shared<Queue>()) {}

GLibMainQueue::~GLibMainQueue() {
    std::lock_guard lock(queue_->mutex);
    queue_->closed = true;
    queue_->work.clear();
}

Instant GLibMainQueue::now() const {
    return Instant{static_cast<double>(g_get_real_time()) / 1e6};
}

std::unique_ptr<Timer> GLibMainQueue::oneShot(Seconds after, std::function<void()> action) {
    return schedule(after, false, std::move(action));
}

std::unique_ptr<Timer> GLibMainQueue::repeating(Seconds interval, std::function<void()> action) {
    return schedule(interval, true, std::move(action));
}

std::unique_ptr<Timer> GLibMainQueue::schedule(Seconds delay, bool repeats, std::function<void()> action) {
    auto timer = std::make_unique<GLibTimer>();
    const auto repeat = repeats ? MainLoopSource::Repeat::always : MainLoopSource::Repeat::once;
    const double clamped = std::max(0.0, delay);
    // Whole seconds use GLib's second-granular timeouts, which wake together with the rest of the
    // system instead of on their own.
    if (clamped >= 1 && std::floor(clamped) == clamped)
        timer->source().afterWholeSeconds(std::chrono::seconds(std::lround(clamped)), std::move(action), repeat);
    else
        timer->source().after(std::chrono::milliseconds(std::lround(clamped * 1000)), std::move(action), repeat);
    return timer;
}

void GLibMainQueue::post(Once<void()> work) {
    std::lock_guard lock(queue_->mutex);
    if (queue_->closed) return;
    queue_->work.push_back(std::move(work));
    if (queue_->drainPending) return;
    // Never removed: the source holds the queue, and ends once it has drained it.
    auto* held = std::make_unique<std::shared_ptr<Queue>>(queue_).release();
    g_idle_add_full(G_PRIORITY_DEFAULT, drain, held, release);
    queue_->drainPending = true;
}

gboolean GLibMainQueue::drain(gpointer data) {
    auto& queue = **static_cast<std::shared_ptr<Queue>*>(data);
    std::deque<Once<void()>> batch;
    {
        std::lock_guard lock(queue.mutex);
        batch.swap(queue.work);
        queue.drainPending = false;
    }
    for (auto& work : batch) work();
    return G_SOURCE_REMOVE;
}

void GLibMainQueue::release(gpointer data) {
    std::unique_ptr<std::shared_ptr<Queue>> owned(static_cast<std::shared_ptr<Queue>*>(data));
}

}  // namespace brindlow::gtk
