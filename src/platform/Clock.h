#pragma once

#include "base/Instant.h"

namespace brindlow {

// The wall clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
};

}  // namespace brindlow
