#pragma once

#include "platform/Once.h"

namespace brindlow {

// The main thread's queue: work posted here runs later, in order, on the main loop.
class MainQueue {
public:
    virtual ~MainQueue() = default;
    virtual void post(Once<void()> work) = 0;
};

}  // namespace brindlow
