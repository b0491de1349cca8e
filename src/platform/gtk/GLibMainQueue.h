#pragma once

#include <glib.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Timer.h"

namespace brindlow::gtk {

// The core's clock, timers and main queue on the GLib main loop: the one adapter between the
// core's event model and GLib's.
class GLibMainQueue final : public Clock, public Timers, public MainQueue {
public:
    GLibMainQueue();
    GLibMainQueue(const GLibMainQueue&) = delete;
    GLibMainQueue& operator=(const GLibMainQueue&) = delete;
    ~GLibMainQueue() override;

    Instant now() const override;
    std::unique_ptr<Timer> oneShot(Seconds after, std::function<void()> action) override;
    std::unique_ptr<Timer> repeating(Seconds interval, std::function<void()> action) override;
    // Safe from any thread; the work runs on the main loop, in the order posted.
    void post(Once<void()> work) override;

private:
    class GLibTimer;
    struct Queue;

    std::unique_ptr<Timer> schedule(Seconds delay, bool repeats, std::function<void()> action);
    static gboolean drain(gpointer queue);
    static void release(gpointer queue);

    std::shared_ptr<Queue> queue_;
};

}  // namespace brindlow::gtk
