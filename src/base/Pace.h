#pragma once

#include <cstddef>
#include <deque>

#include "base/Instant.h"

namespace brindlow {

// Lets through at most `most` events in any `within` seconds and turns the rest away. A clock set
// back starts the count afresh rather than holding everything up.
class Pace {
public:
    Pace(std::size_t most, Seconds within) : most_(most), within_(within) {}

    // Whether an event at `now` may go ahead; one that may is counted.
    bool admit(Instant now) {
        if (!recent_.empty() && now < recent_.back()) recent_.clear();
        while (!recent_.empty() && now - recent_.front() >= within_) recent_.pop_front();
        if (recent_.size() >= most_) return false;
        recent_.push_back(now);
        return true;
    }

private:
    std::size_t most_;
    Seconds within_;
    std::deque<Instant> recent_;  // the admitted events of the last `within_` seconds, oldest first
};

}  // namespace brindlow
