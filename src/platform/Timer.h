#pragma once

#include <functional>
#include <memory>

#include "base/Instant.h"

namespace brindlow {

// A scheduled action on the main loop. Destroying the handle cancels it, so an owner that keeps
// its timers in fields stops them by going away; an invalidated timer stays a valid object.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void invalidate() = 0;
    // False once invalidated, and for a one-shot timer once it has fired.
    virtual bool isValid() const = 0;
};

// Makes timers that fire on the main loop. The action must hold its owner weakly (see weakly()).
class Timers {
public:
    virtual ~Timers() = default;
    // Fires once, `after` seconds from now.
    virtual std::unique_ptr<Timer> oneShot(Seconds after, std::function<void()> action) = 0;
    // Fires every `interval` seconds, the first time `interval` seconds from now.
    virtual std::unique_ptr<Timer> repeating(Seconds interval, std::function<void()> action) = 0;
};

}  // namespace brindlow
