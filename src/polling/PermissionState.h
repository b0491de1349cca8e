#pragma once

#include <string>

#include "platform/NotificationCentre.h"

namespace brindlow {

// The notification permission as recorded in the "notifications" default: "on", "no banners",
// "not asked", "off" or "unknown".
std::string permissionState(const NotificationSettings& settings);

}  // namespace brindlow
