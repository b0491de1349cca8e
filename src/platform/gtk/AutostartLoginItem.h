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

// The text of the autostart entry for the executable.
std::string autostartEntry(const std::string& executable);

}  // namespace brindlow::gtk
