#include "app/AppDelegate.h"
#include "app/Relaunch.h"

namespace brindlow {

// Without a program to start again (its path unknown, or the file removed by an uninstall),
// quitting would only end the application, so it keeps running as it does when the script cannot
// be started.
bool AppDelegate::canRestart() const {
    const auto executable = platform_.process.executablePath();
    return !executable.empty() && platform_.process.canStart(executable);
}

bool AppDelegate::restart() {
    if (!canRestart()) return false;
    auto& process = platform_.process;
    if (!process.launch(relaunchShell, relaunchArguments(process.pid(), process.executablePath()))) return false;
    platform_.app.terminate();
    return true;
}

}  // namespace brindlow
