/*
 * Checks the short text that permissionState gives for the notification settings. For authorized
 * and provisional the alert style decides: banners and alerts both count as "on", none gives "no
 * banners". The other statuses are tried with banners allowed, and still yield their own texts.
 */
#include <gtest/gtest.h>

#include "polling/PermissionState.h"

namespace brindlow {
namespace {

struct StateCase {
    const char* name;
    NotificationSettings settings;
    const char* state;
};

TEST(NotificationPermissionState, FromStatusAndAlertStyle) {
    using S = AuthorizationStatus;
    using A = AlertStyle;
    const StateCase cases[] = {
        {"AuthorizedBanners", {S::authorized, A::banner}, "on"},
        {"AuthorizedAlerts", {S::authorized, A::alert}, "on"},
        {"ProvisionalBanners", {S::provisional, A::banner}, "on"},
        {"AuthorizedWithoutBanners", {S::authorized, A::none}, "no banners"},
        {"ProvisionalWithoutBanners", {S::provisional, A::none}, "no banners"},
        {"NotDetermined", {S::notDetermined, A::banner}, "not asked"},
        {"Denied", {S::denied, A::banner}, "off"},
        {"Other", {S::other, A::banner}, "unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(permissionState(c.settings), c.state);
    }
}

}  // namespace
}  // namespace brindlow
