#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brindlow {

// The user's small persistent settings ("loginAsked", "swapWait", "swapRestarted", "notifications",
// "bannersToldFor", "ownerKey", "updateToldFor"). A value of another type reads as absent.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;
    virtual std::optional<bool> boolean(std::string_view key) const = 0;
    virtual std::optional<double> number(std::string_view key) const = 0;
    virtual std::optional<std::string> string(std::string_view key) const = 0;
    virtual void setBoolean(std::string_view key, bool value) = 0;
    virtual void setNumber(std::string_view key, double value) = 0;
    virtual void setString(std::string_view key, const std::string& value) = 0;
};

}  // namespace brindlow
