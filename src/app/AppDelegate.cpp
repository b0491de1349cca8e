#include "app/AppDelegate.h"

namespace brindlow {

AppDelegate::AppDelegate(Platform& platform_) : platform(platform_) {}

AppDelegate::~AppDelegate() = default;

HttpClient& AppDelegate::http() {
    if (!session) session = platform.http.makeEphemeral();
    return *session;
}

}  // namespace brindlow
