/*
 * Keeps start-at-login as a single desktop entry file. Each status check reads that file afresh,
 * so a change made by the desktop's settings shows the next time it is asked for. Registering
 * picks the program with autostartProgram, renders it with autostartEntry, which quotes through
 * execArgument where needed, and writes the result to the path that status() reads and
 * unregistering deletes.
 */
#include "platform/gtk/AutostartLoginItem.h"

#include <gio/gio.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "platform/gtk/Owned.h"
#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

// Escapes the four characters that stay special inside double quotes. A percent sign is doubled
// because it would otherwise start a field code: /opt/a$b 5% becomes "/opt/a\$b 5%%".
std::string execArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

std::string autostartProgram(const std::string& executable, const std::string& searchPath) {
    namespace fs = std::filesystem;
    std::error_code error;
    // Links are resolved on both sides of the later comparison, so a link on the PATH that leads
    // to this program still counts as this program.
    const fs::path self = fs::canonical(executable, error);
    if (error) return executable;
    const fs::path name = self.filename();
    std::string_view rest = searchPath;
    // With the PATH /usr/local/bin:/usr/bin and this program in /usr/bin, another executable of
    // the same name in /usr/local/bin ends the search and the given path is returned, since the
    // bare name would start the other one.
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        // An empty or relative entry names the current folder, which is no place to start from.
        if (folder.empty() || folder.front() != '/') continue;
        const fs::path candidate = fs::path(folder) / name;
        if (access(candidate.c_str(), X_OK) != 0 || fs::is_directory(candidate, error)) continue;
        // The first match is what the session would start.
        return fs::canonical(candidate, error) == self && !error ? name.string() : executable;
    }
    return executable;
}

std::string autostartEntry(const std::string& program) {
    auto file = Ref<GKeyFile>::adopt(g_key_file_new());
    const char* group = G_KEY_FILE_DESKTOP_GROUP;
    g_key_file_set_string(file.get(), group, G_KEY_FILE_DESKTOP_KEY_TYPE, G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
    g_key_file_set_string(file.get(), group, G_KEY_FILE_DESKTOP_KEY_NAME, "Brindlow");
    // The key file escapes the backslashes of the Exec quoting once more, as the format wants. A
    // name of plain characters needs no quoting.
    const bool plain = !program.empty() && std::all_of(program.begin(), program.end(), [](char c) {
        return g_ascii_isalnum(c) || c == '.' || c == '_' || c == '-' || c == '+';
    });
    // TryExec takes the bare name or path, while Exec is read as a command line. A slash makes the
    // program not plain, so absolute paths are quoted there.
    g_key_file_set_string(file.get(), group, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC, program.c_str());
    g_key_file_set_string(file.get(), group, G_KEY_FILE_DESKTOP_KEY_EXEC,
                          plain ? program.c_str() : execArgument(program).c_str());
    g_key_file_set_boolean(file.get(), group, G_KEY_FILE_DESKTOP_KEY_NO_DISPLAY, TRUE);
    g_key_file_set_boolean(file.get(), group, "X-GNOME-Autostart-enabled", TRUE);
    return takeString(g_key_file_to_data(file.get(), nullptr, nullptr));
}

AutostartLoginItem::AutostartLoginItem(std::string entryPath, std::string executable)
    : executable_(std::move(executable)), path_(std::move(entryPath)) {}

std::string AutostartLoginItem::standardPath(const std::string& appId) {
    return takeString(g_build_filename(g_get_user_config_dir(), "autostart", (appId + ".desktop").c_str(), nullptr));
}

LoginItemStatus AutostartLoginItem::status() const {
    auto file = Ref<GKeyFile>::adopt(g_key_file_new());
    if (!g_key_file_load_from_file(file.get(), path_.c_str(), G_KEY_FILE_NONE, nullptr))
        return LoginItemStatus::notRegistered;
    if (g_key_file_get_boolean(file.get(), G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_HIDDEN, nullptr))
        return LoginItemStatus::notRegistered;
    // The desktop's own settings switch an entry off with this key and leave the file in place; the
    // session starts the entry only when the key is absent or reads as true.
    constexpr const char* enabledKey = "X-GNOME-Autostart-enabled";
    // A missing boolean reads as FALSE. That suits Hidden, but here it would make an entry without
    // the key look switched off, hence the test for the key first.
    if (g_key_file_has_key(file.get(), G_KEY_FILE_DESKTOP_GROUP, enabledKey, nullptr) &&
        !g_key_file_get_boolean(file.get(), G_KEY_FILE_DESKTOP_GROUP, enabledKey, nullptr))
        return LoginItemStatus::notRegistered;
    return LoginItemStatus::enabled;
}

bool AutostartLoginItem::registerApp() {
    if (executable_.empty()) return false;
    const std::string folder = takeString(g_path_get_dirname(path_.c_str()));
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return false;
    const char* searchPath = g_getenv("PATH");
    // An unset PATH becomes an empty search, which yields the executable as given. The whole file
    // is replaced, so an earlier Hidden or switched-off mark does not survive registering.
    const std::string text = autostartEntry(autostartProgram(executable_, searchPath ? searchPath : ""));
    return g_file_set_contents(path_.c_str(), text.c_str(), static_cast<gssize>(text.size()), nullptr);
}

bool AutostartLoginItem::unregisterApp() {
    auto file = Ref<GFile>::adopt(g_file_new_for_path(path_.c_str()));
    GErrorPtr error;
    if (g_file_delete(file.get(), nullptr, error.out())) return true;
    // An entry that is already absent counts as success, since the wanted state is reached.
    return error.matches(G_IO_ERROR, G_IO_ERROR_NOT_FOUND);
}

}  // namespace brindlow::gtk
