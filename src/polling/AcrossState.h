#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/Timer.h"
#include "polling/Company.h"

namespace brindlow {

// What polling across companies holds: one record per company of the last reply, the reply's
// label, the pause after a server without the notices endpoint, the request out and the generation.
struct AcrossState {
    std::map<std::string, Company> across{};
    bool acrossLabel = false;
    // Multi-company mode is paused while this timer runs. A timer, not a time of day: timers run on
    // the monotonic clock, so a wall clock set back does not lengthen the pause.
    std::unique_ptr<Timer> acrossOff{};
    bool checkingAcross = false;
    std::int64_t acrossGeneration = 0;
};

}  // namespace brindlow
