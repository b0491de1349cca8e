#pragma once

#include <glib.h>

#include <string>

#include "platform/UserDefaults.h"
#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

// The user defaults in a key file ($XDG_CONFIG_HOME/brindlow/defaults.ini), each change written
// at once and atomically. Values keep their type in the key file's own forms.
class KeyFileUserDefaults final : public UserDefaults {
public:
    explicit KeyFileUserDefaults(std::string path);
    static std::string standardPath();

    std::optional<bool> boolean(std::string_view key) const override;
    std::optional<double> number(std::string_view key) const override;
    std::optional<std::string> string(std::string_view key) const override;
    void setBoolean(std::string_view key, bool value) override;
    void setNumber(std::string_view key, double value) override;
    void setString(std::string_view key, const std::string& value) override;

private:
    std::optional<std::string> raw(std::string_view key, const char* type) const;
    void write(std::string_view key, const char* type, const std::string& value);

    std::string path_;
    Ref<GKeyFile> file_;
};

}  // namespace brindlow::gtk
