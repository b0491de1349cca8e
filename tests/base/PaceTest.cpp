/*
 * Feeds a limiter of three admissions per one-second window a list of event times and compares its
 * answers, in order, with a table.
 */
#include "base/Pace.h"

#include <gtest/gtest.h>

#include <vector>

namespace brindlow {
namespace {

struct PaceCase {
    const char* name;
    std::vector<double> at;      // seconds, in the order the events come
    std::vector<bool> admitted;  // what the pace says to each
};

TEST(Pace, AtMostSoManyInAnyWindow) {
    const PaceCase cases[] = {
        {"a burst: the first three", {0, 0, 0, 0, 0}, {true, true, true, false, false}},
        {"spread out: every one", {0, 0.4, 0.8, 1.2, 1.6, 2.0}, {true, true, true, true, true, true}},
        {"the window slides", {0, 0.5, 0.9, 0.95, 1.0, 1.49, 1.5}, {true, true, true, false, true, false, true}},
        {"turned away ones do not count", {0, 0, 0, 0.5, 0.5, 1.0}, {true, true, true, false, false, true}},
        {"a clock set back starts afresh", {10, 10, 10, 5, 5}, {true, true, true, true, true}},
    };
    for (const PaceCase& c : cases) {
        // Each case needs a fresh limiter, since earlier admissions shape later answers: in the
        // sliding case 0.95 is refused while 0, 0.5 and 0.9 count, and 1.0 passes because 0 has
        // just left.
        Pace pace(3, 1.0);
        std::vector<bool> said;
        for (const double at : c.at) said.push_back(pace.admit(Instant{at}));
        EXPECT_EQ(said, c.admitted) << c.name;
    }
}

}  // namespace
}  // namespace brindlow
