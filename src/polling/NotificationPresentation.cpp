#include "app/AppDelegate.h"

namespace brindlow {

std::uint32_t AppDelegate::willPresent(const NotificationRequest& request) {
    if (request.userInfo.contains("update")) return Presentation::banner | Presentation::list;
    std::optional<std::string> host;
    if (const auto found = request.userInfo.find("host"); found != request.userInfo.end()) host = found->second;
    if (showingOwn(host)) return 0;
    return Presentation::banner | Presentation::list | Presentation::sound;
}

void AppDelegate::deliver(NotificationRequest request) {
    // The system asks how to present a notification only while the application is frontmost; the
    // platform here never asks, so the answer is applied before posting.
    if (platform.app.isActive()) {
        const std::uint32_t shown = willPresent(request);
        if (shown == 0) return;
        if ((shown & Presentation::sound) == 0) request.sound = false;
    }
    platform.notifications.add(request, {});
}

}  // namespace brindlow
