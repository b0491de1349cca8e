/*
 * Builds a shell wait loop that polls with signal 0; "sh" fills $0, making the path $1.
 */
#include "app/Relaunch.h"

namespace brindlow {

std::vector<std::string> relaunchArguments(std::int64_t pid, const std::string& executable) {
    return {
        "-c",
        "while kill -0 " + std::to_string(pid) + " 2>/dev/null; do /bin/sleep 0.2; done; exec \"$1\"",
        "sh",
        executable,
    };
}

}  // namespace brindlow
