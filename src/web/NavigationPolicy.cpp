#include "app/AppDelegate.h"
#include "platform/Weakly.h"
#include "web/DownloadAddress.h"
#include "web/NavigationRoutes.h"

namespace brindlow {

void AppDelegate::decideActionPolicy(WebView&, const NavigationAction& action, Once<void(ActionPolicy)> decision) {
    const ActionRoute route = routeAction(action);
    if (route.endsCalls) closeCalls();
    if (route.then == Follow::openOutside) platform.opener.open(*action.url);
    decision(route.policy);
    if (route.then == Follow::openCall) openCall(*action.url);
    if (route.then == Follow::signIn) signIn(*action.url);
    if (route.then == Follow::connect) connect(*action.url);
}

void AppDelegate::decideResponsePolicy(WebView&, const NavigationResponse& response,
                                       Once<void(ResponsePolicy)> decision) {
    decision(routeResponse(response));
}

void AppDelegate::responseBecameDownload(WebView&, const std::shared_ptr<Download>& download) {
    if (download) download->setDelegate(weak_from_this());
}

void AppDelegate::provisionalNavigationStarted(WebView&) {
    if (swapWatch) swapWatch->invalidate();
}

void AppDelegate::newWindowRequested(WebView&, const NavigationAction& action) {
    switch (routeNewWindow(action.url)) {
        case NewWindowRoute::nothing:
            return;
        case NewWindowRoute::openCall:
            openCall(*action.url);
            return;
        case NewWindowRoute::connect:
            connect(*action.url);
            return;
        case NewWindowRoute::openOutside:
            platform.opener.open(*action.url);
            return;
        case NewWindowRoute::attachment:
            break;
    }
    const std::string key = action.url->absoluteString();
    if (const auto running = fetching.find(key); running != fetching.end()) {
        tellPage("again", running->second);
        return;
    }
    const auto address = downloadAddress(*action.url);
    if (!address || !web) return;
    tellPage("start", nullptr);
    web->startDownload(WebRequest(*address),
                       weakly(shared_from_this(), [key](AppDelegate& self, std::shared_ptr<Download> download) {
                           if (!download) return;
                           download->setDelegate(self.weak_from_this());
                           self.openWhenDone[download->identity()] = key;
                           self.fetching[key] = download;
                           self.watchProgress();
                       }));
}

}  // namespace brindlow
