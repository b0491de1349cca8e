#include "platform/gtk/GLibMainQueue.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace brindlow::gtk {

// Posted work waits here; one idle source drains it, so the order is the order of posting.
struct GLibMainQueue::Queue {
    std::mutex mutex;
    std::deque<Once<void()>> work;
    guint source = 0;
    bool closed = false;
};

namespace {

// What a GLib timeout source carries: the timer's state, held weakly so a source that outlives its
// handle by one dispatch finds nothing to run.
struct TimerState {
    std::function<void()> action;
    bool repeats = false;
    bool valid = true;
    guint source = 0;
};

gboolean fireTimer(gpointer data) {
    auto weak = *static_cast<std::weak_ptr<TimerState>*>(data);
    auto state = weak.lock();
    if (!state || !state->valid) return G_SOURCE_REMOVE;
    if (!state->repeats) {
        state->valid = false;
        state->source = 0;
    }
    // The action may drop the last handle to this timer; keep the state alive through the call.
    auto action = state->action;
    action();
    return state->repeats && state->valid ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void forgetTimer(gpointer data) {
    std::unique_ptr<std::weak_ptr<TimerState>> owned(static_cast<std::weak_ptr<TimerState>*>(data));
}

}  // namespace

class GLibMainQueue::GLibTimer final : public Timer {
public:
    explicit GLibTimer(std::shared_ptr<TimerState> state) : state_(std::move(state)) {}
    GLibTimer(const GLibTimer&) = delete;
    GLibTimer& operator=(const GLibTimer&) = delete;
    ~GLibTimer() override { invalidate(); }

    void invalidate() override {
        state_->valid = false;
        if (state_->source != 0) g_source_remove(std::exchange(state_->source, 0));
    }
    bool isValid() const override { return state_->valid; }

private:
    std::shared_ptr<TimerState> state_;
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
    auto state = std::make_shared<TimerState>();
    state->action = std::move(action);
    state->repeats = repeats;
    auto* weak = std::make_unique<std::weak_ptr<TimerState>>(state).release();
    const double clamped = std::max(0.0, delay);
    // Whole seconds use GLib's second-granular timeouts, which wake together with the rest of the
    // system instead of on their own.
    if (clamped >= 1 && std::floor(clamped) == clamped)
        state->source = g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, static_cast<guint>(clamped), fireTimer, weak,
                                                   forgetTimer);
    else
        state->source = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(std::lround(clamped * 1000)),
                                           fireTimer, weak, forgetTimer);
    return std::make_unique<GLibTimer>(std::move(state));
}

void GLibMainQueue::post(Once<void()> work) {
    std::lock_guard lock(queue_->mutex);
    if (queue_->closed) return;
    queue_->work.push_back(std::move(work));
    if (queue_->source != 0) return;
    auto* held = std::make_unique<std::shared_ptr<Queue>>(queue_).release();
    queue_->source = g_idle_add_full(G_PRIORITY_DEFAULT, drain, held, release);
}

gboolean GLibMainQueue::drain(gpointer data) {
    auto& queue = **static_cast<std::shared_ptr<Queue>*>(data);
    std::deque<Once<void()>> batch;
    {
        std::lock_guard lock(queue.mutex);
        batch.swap(queue.work);
        queue.source = 0;
    }
    for (auto& work : batch) work();
    return G_SOURCE_REMOVE;
}

void GLibMainQueue::release(gpointer data) {
    std::unique_ptr<std::shared_ptr<Queue>> owned(static_cast<std::shared_ptr<Queue>*>(data));
}

}  // namespace brindlow::gtk
