#include "app/AppDelegate.h"
#include "app/Relaunch.h"

namespace brindlow {

// Without a path to start again, quitting would only end the application, so it keeps running as
// it does when the script cannot be started.
bool AppDelegate::restart() {
    auto& process = platform_.process;
    const auto executable = process.executablePath();
    if (executable.empty()) return false;
    if (!process.launch(relaunchShell, relaunchArguments(process.pid(), executable))) return false;
    platform_.app.terminate();
    return true;
}

}  // namespace brindlow
