#pragma once

#include <optional>
#include <string>

#include "platform/NotificationCentre.h"

namespace brindlow::gtk {

// The desktop's own per-application notification switches, where the desktop keeps them.
struct DesktopPolicy {
    bool enable = true;
    bool showBanners = true;
};

// Where the desktop keeps the switches of an application: below the notifications folder, the
// desktop id lower-cased with every character outside a-z, 0-9 and "-" made a "-" and runs of "-"
// made one.
std::string desktopPolicyPath(const std::string& appId);

// The notification settings for the banner check. The desktop's switches decide when they turn
// notifications or banners off; otherwise banners show exactly when a notification server answers
// (`server` absent: there is no session bus to ask). There is no permission prompt here, so "not
// asked" never comes up.
NotificationSettings bannerSettings(const std::optional<DesktopPolicy>& policy, std::optional<bool> server);

}  // namespace brindlow::gtk
