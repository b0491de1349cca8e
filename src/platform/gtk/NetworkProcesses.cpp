/*
 * Finds the engine's network processes among this process's descendants by walking /proc, and
 * tells later whether they still run. networkProcesses() records each match with its start time.
 * anyRuns() reads the start time again and compares, so a reused pid does not count.
 */
#include "platform/gtk/NetworkProcesses.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

namespace brindlow::gtk {

namespace {

// The kernel cuts a process's name to 15 characters.
constexpr const char* networkProcessName = "WebKitNetworkPr";

std::string firstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The start time of a running process (field 22 of its stat, after the name in parentheses).
std::optional<unsigned long long> startOf(int pid) {
    const std::string stat = firstLine("/proc/" + std::to_string(pid) + "/stat");
    // The name may itself hold spaces or parentheses, so fields are counted from the last closing
    // one.
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string state;
    fields >> state;
    // A zombie has ended and only waits to be reaped.
    if (state == "Z") return std::nullopt;
    std::string skipped;
    // The state was field 3; skipping the 18 fields from 4 to 21 leaves field 22 next.
    for (int field = 4; field < 22 && fields >> skipped; ++field) {}
    unsigned long long started = 0;
    if (!(fields >> started)) return std::nullopt;
    return started;
}

void collect(int pid, std::vector<RunningProcess>& found) {
    std::error_code error;
    // The kernel lists children per thread, so the tasks are read one by one.
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::istringstream children(firstLine(task.path().string() + "/children"));
        int child = 0;
        while (children >> child) {
            if (firstLine("/proc/" + std::to_string(child) + "/comm") == networkProcessName) {
                if (const auto started = startOf(child)) found.push_back({child, *started});
            }
            collect(child, found);
        }
    }
}

}  // namespace

std::vector<RunningProcess> networkProcesses() {
    std::vector<RunningProcess> found;
    collect(static_cast<int>(getpid()), found);
    return found;
}

bool anyRuns(const std::vector<RunningProcess>& processes) {
    // A process that is gone gives no start time, which never equals a recorded one.
    for (const RunningProcess& process : processes)
        if (startOf(process.pid) == process.started) return true;
    return false;
}

}  // namespace brindlow::gtk
