#include "app/AppDelegate.h"

namespace brindlow {

std::uint32_t AppDelegate::willPresent(const NotificationRequest&) { return 0; }

void AppDelegate::didReceive(const UserInfo&, Once<void()>) {}

}  // namespace brindlow
