#include "platform/gtk/AutostartLoginItem.h"

#include <gio/gio.h>

#include "platform/gtk/Owned.h"
#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

std::string execArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

std::string autostartEntry(const std::string& executable) {
    auto file = Ref<GKeyFile>::adopt(g_key_file_new());
    const char* group = G_KEY_FILE_DESKTOP_GROUP;
    g_key_file_set_string(file.get(), group, G_KEY_FILE_DESKTOP_KEY_TYPE, G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
    g_key_file_set_string(file.get(), group, G_KEY_FILE_DESKTOP_KEY_NAME, "Brindlow");
    // The key file escapes the backslashes of the Exec quoting once more, as the format wants.
    g_key_file_set_string(file.get(), group, G_KEY_FILE_DESKTOP_KEY_EXEC, execArgument(executable).c_str());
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
    if (g_key_file_has_key(file.get(), G_KEY_FILE_DESKTOP_GROUP, enabledKey, nullptr) &&
        !g_key_file_get_boolean(file.get(), G_KEY_FILE_DESKTOP_GROUP, enabledKey, nullptr))
        return LoginItemStatus::notRegistered;
    return LoginItemStatus::enabled;
}

bool AutostartLoginItem::registerApp() {
    if (executable_.empty()) return false;
    const std::string folder = takeString(g_path_get_dirname(path_.c_str()));
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return false;
    const std::string text = autostartEntry(executable_);
    return g_file_set_contents(path_.c_str(), text.c_str(), static_cast<gssize>(text.size()), nullptr);
}

bool AutostartLoginItem::unregisterApp() {
    auto file = Ref<GFile>::adopt(g_file_new_for_path(path_.c_str()));
    GErrorOut error;
    if (g_file_delete(file.get(), nullptr, error.out())) return true;
    return error.matches(G_IO_ERROR, G_IO_ERROR_NOT_FOUND);
}

}  // namespace brindlow::gtk
