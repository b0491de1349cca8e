#include "app/AppDelegate.h"

namespace brindlow {

void AppDelegate::decideActionPolicy(WebView&, const NavigationAction&, Once<void(ActionPolicy)>) {}

void AppDelegate::decideResponsePolicy(WebView&, const NavigationResponse&, Once<void(ResponsePolicy)>) {}

void AppDelegate::responseBecameDownload(WebView&, const std::shared_ptr<Download>&) {}

void AppDelegate::provisionalNavigationStarted(WebView&) {}

void AppDelegate::newWindowRequested(WebView&, const NavigationAction&) {}

}  // namespace brindlow
