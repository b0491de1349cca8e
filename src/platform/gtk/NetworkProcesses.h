#pragma once

#include <vector>

namespace brindlow::gtk {

// One process for sure: a pid with its start time (a pid alone may be reused).
struct RunningProcess {
    int pid = 0;
    unsigned long long started = 0;
    friend bool operator==(const RunningProcess&, const RunningProcess&) = default;
};

// The engine's network processes running below this process now, from /proc.
std::vector<RunningProcess> networkProcesses();

// Whether any of them still runs.
bool anyRuns(const std::vector<RunningProcess>& processes);

}  // namespace brindlow::gtk
