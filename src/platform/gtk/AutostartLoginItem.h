#pragma once

#include <string>

#include "platform/LoginItem.h"

namespace brindlow::gtk {

// Start at login through an XDG autostart entry ($XDG_CONFIG_HOME/autostart/<app id>.desktop).
// It counts as enabled when the file exists and is neither marked Hidden=true nor switched off with
// X-GNOME-Autostart-enabled=false, as desktop settings do.
class AutostartLoginItem final : public LoginItem {
public:
    // `entryPath` is the autostart entry's file; standardPath() gives the usual one.
    AutostartLoginItem(std::string entryPath, std::string executable);
    static std::string standardPath(const std::string& appId);

    LoginItemStatus status() const override;
    bool registerApp() override;
    bool unregisterApp() override;

    const std::string& path() const { return path_; }

private:
    std::string executable_;
    std::string path_;
};

// One argument of a desktop entry's Exec key, quoted as the desktop-entry format says.
std::string execArgument(const std::string& argument);

// The program the autostart entry starts: its name where a search of `searchPath` (the PATH) by
// that name finds this very executable, so that the entry outlives an upgrade or a reinstall to
// another folder on the PATH; its absolute path otherwise (a build folder, a prefix off the PATH).
std::string autostartProgram(const std::string& executable, const std::string& searchPath);

// The text of the autostart entry for the program (a name or an absolute path). Its TryExec makes
// the session skip the entry once the program is gone, rather than fail to start it.
std::string autostartEntry(const std::string& program);

}  // namespace brindlow::gtk
