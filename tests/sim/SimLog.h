#pragma once

#include <string>
#include <vector>

namespace brindlow::sim {

// The calls the core made into the simulated platform, in order, as short readable lines
// (e.g. "window.title Brindlow"), so a test can compare a sequence.
struct SimLog {
    std::vector<std::string> entries;

    void add(std::string entry) { entries.push_back(std::move(entry)); }
    void clear() { entries.clear(); }
};

}  // namespace brindlow::sim
