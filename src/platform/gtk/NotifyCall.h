#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/NotificationCentre.h"

namespace brindlow::gtk {

// The arguments of one org.freedesktop.Notifications.Notify call, as plain values.
struct NotifyCall {
    using Hint = std::variant<std::string, bool>;

    std::string appName;
    std::uint32_t replacesId = 0;
    std::string appIcon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    std::map<std::string, Hint> hints;
    std::int32_t expireTimeout = -1;

    friend bool operator==(const NotifyCall&, const NotifyCall&) = default;
};

// The Notify call for a notification request. The protocol has no subtitle: it leads the body.
// `presentation` holds the Presentation bits the request may use (all of them in the background).
NotifyCall notifyCall(const NotificationRequest& request, const std::string& appId, std::uint32_t replacesId,
                      std::uint32_t presentation);

}  // namespace brindlow::gtk
