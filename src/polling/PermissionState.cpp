/*
 * Maps the settings to one text; the alert style matters only for authorized or provisional, so a
 * denied app is "off" whatever its style.
 */
#include "polling/PermissionState.h"

namespace brindlow {

std::string permissionState(const NotificationSettings& settings) {
    switch (settings.authorizationStatus) {
    case AuthorizationStatus::authorized:
    case AuthorizationStatus::provisional:
        return settings.alertStyle == AlertStyle::none ? "no banners" : "on";
    case AuthorizationStatus::notDetermined:
        return "not asked";
    case AuthorizationStatus::denied:
        return "off";
    case AuthorizationStatus::other:
        break;
    }
    return "unknown";
}

}  // namespace brindlow
