#pragma once

#include <compare>

namespace brindlow {

// Durations and intervals are seconds in double precision.
using Seconds = double;

// A wall-clock point in time, in seconds since the Unix epoch.
struct Instant {
    double sinceEpoch = 0;

    friend auto operator<=>(const Instant&, const Instant&) = default;
    friend Instant operator+(Instant at, Seconds d) { return Instant{at.sinceEpoch + d}; }
    friend Instant operator-(Instant at, Seconds d) { return Instant{at.sinceEpoch - d}; }
    friend Seconds operator-(Instant a, Instant b) { return a.sinceEpoch - b.sinceEpoch; }
};

}  // namespace brindlow
