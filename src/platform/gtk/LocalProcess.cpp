/*
 * Reports this process's id and starts other programs through GLib, detached and with their
 * standard streams on the null device.
 */
#include "platform/gtk/LocalProcess.h"

#include <glib.h>
#include <unistd.h>

namespace brindlow::gtk {

std::int64_t LocalProcess::pid() const {
    return static_cast<std::int64_t>(getpid());
}

bool LocalProcess::canStart(const std::string& executable) const {
    return g_path_is_absolute(executable.c_str()) && g_file_test(executable.c_str(), G_FILE_TEST_IS_REGULAR) &&
           g_file_test(executable.c_str(), G_FILE_TEST_IS_EXECUTABLE);
}

bool LocalProcess::launch(const std::string& executable, const std::vector<std::string>& arguments) {
    // With no search-path flag GLib takes the first argument as the path of the file to run, so a
    // bare name such as "ls" is refused here.
    if (executable.empty() || !g_path_is_absolute(executable.c_str())) return false;
    // The pointers borrow from executable and arguments, which outlive the call, and GLib finds
    // the end of the list by the closing null.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Without DO_NOT_REAP_CHILD GLib detaches the child through an intermediate process.
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL |
                                                G_SPAWN_STDIN_FROM_DEV_NULL);
    return g_spawn_async(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace brindlow::gtk
