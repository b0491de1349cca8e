#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brindlow {

inline constexpr const char* relaunchShell = "/bin/sh";

// Arguments for relaunchShell: a script that waits until process `pid` has ended, then runs
// `executable` again. The path reaches the script as its first positional parameter, never as
// script text, so no character in it can change what the script does.
std::vector<std::string> relaunchArguments(std::int64_t pid, const std::string& executable);

}  // namespace brindlow
