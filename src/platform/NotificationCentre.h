#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/Once.h"

namespace brindlow {

using UserInfo = std::map<std::string, std::string>;

// A notification shown at once (no trigger). A later request with the same identifier replaces the
// earlier one.
struct NotificationRequest {
    std::string identifier{};
    std::string title{};
    std::string subtitle{};
    std::string body{};
    bool sound = false;  // the default sound, or none
    std::string threadIdentifier{};
    UserInfo userInfo{};

    friend bool operator==(const NotificationRequest&, const NotificationRequest&) = default;
};

enum class AuthorizationStatus { notDetermined, denied, authorized, provisional, other };
enum class AlertStyle { none, banner, alert };

struct NotificationSettings {
    AuthorizationStatus authorizationStatus = AuthorizationStatus::notDetermined;
    AlertStyle alertStyle = AlertStyle::none;
};

namespace AuthorizationOption {
inline constexpr std::uint32_t alert = 1;
inline constexpr std::uint32_t sound = 2;
inline constexpr std::uint32_t badge = 4;
}  // namespace AuthorizationOption

namespace Presentation {
inline constexpr std::uint32_t banner = 1;
inline constexpr std::uint32_t list = 2;
inline constexpr std::uint32_t sound = 4;
}  // namespace Presentation

class NotificationDelegate {
public:
    virtual ~NotificationDelegate() = default;
    // A notification is added while the application is frontmost: answer Presentation bits, 0 to
    // suppress it.
    virtual std::uint32_t willPresent(const NotificationRequest& request) = 0;
    // The user clicked one. Call `done` once the action is scheduled.
    virtual void didReceive(const UserInfo& userInfo, Once<void()> done) = 0;
};

// The system's notification service. Every completion arrives on the main queue.
class NotificationCentre {
public:
    virtual ~NotificationCentre() = default;
    virtual void setDelegate(std::weak_ptr<NotificationDelegate> delegate) = 0;
    virtual void requestAuthorization(std::uint32_t options, Once<void(bool granted)> done) = 0;
    virtual void getSettings(Once<void(NotificationSettings)> done) = 0;
    // While the application is active, the centre first asks the delegate's willPresent: nothing is
    // shown for 0, and a request is shown silent when the answer has no sound. `done` tells whether
    // the request was added.
    virtual void add(const NotificationRequest& request, Once<void(bool added)> done) = 0;
    // Whether the desktop has a settings panel for notifications that openSettingsPanel() opens.
    virtual bool hasSettingsPanel() const = 0;
    virtual void openSettingsPanel() = 0;
};

}  // namespace brindlow
