#include "app/AppDelegate.h"

namespace brindlow {

void AppDelegate::provisionalNavigationFailed(WebView&, const NavigationError&) {}

void AppDelegate::contentProcessEnded(WebView&) {}

void AppDelegate::reload() {}

}  // namespace brindlow
