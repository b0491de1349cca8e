#include "platform/gtk/ExecutablePath.h"

#include <glib.h>

#include <string_view>

#include "platform/gtk/Owned.h"

namespace brindlow::gtk {

std::string executablePath() {
    return executableBehind("/proc/self/exe");
}

std::string executableBehind(const std::string& link) {
    std::string path = takeString(g_file_read_link(link.c_str(), nullptr));
    constexpr std::string_view deleted = " (deleted)";
    // A binary whose own name ends so is still there under that name.
    if (path.size() > deleted.size() && path.ends_with(deleted) && !g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
        path.erase(path.size() - deleted.size());
    return path;
}

std::string webExtensionsDirectory() {
    const std::string executable = executablePath();
    if (executable.empty()) return {};
    const std::string folder = takeString(g_path_get_dirname(executable.c_str()));
    // Next to it in the build folder; where the install rules put it otherwise.
    for (const char* relative : {"web-extensions", BRINDLOW_INSTALLED_EXTENSIONS}) {
        std::string candidate = takeString(g_build_filename(folder.c_str(), relative, nullptr));
        if (g_file_test(candidate.c_str(), G_FILE_TEST_IS_DIR))
            return takeString(g_canonicalize_filename(candidate.c_str(), nullptr));
    }
    return {};
}

}  // namespace brindlow::gtk
