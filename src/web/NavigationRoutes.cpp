#include "web/NavigationRoutes.h"

#include <string>

#include "base/Settings.h"
#include "site/Classification.h"

namespace brindlow {

ActionRoute routeAction(const NavigationAction& action) {
    if (action.shouldPerformDownload) return {ActionPolicy::download, false, Follow::nothing};

    const Settings& s = settings();
    const std::optional<Url>& url = action.url;
    const bool local = isLocal(url);
    // Only the main frame signs in or out or connects: a nested frame of any site that heads there
    // is stopped, and nothing follows.
    if (action.targetFrame && !action.targetFrame->isMainFrame && SiteDoor::door(url, s.site, s.appDomain))
        return {ActionPolicy::cancel, false, Follow::nothing};
    const bool signsIn = local && SiteDoor::windowSignsIn(url, s.appDomain);
    // Signing out or in ends every call; the navigation itself goes on.
    const bool endsCalls = local && (SiteDoor::signsOut(url) || signsIn);

    // Only a click opens a call: a script, form, redirect or reload to a call page opens nothing.
    if (SiteDoor::callPage(url, s.site, s.appDomain))
        return {ActionPolicy::cancel, endsCalls, action.linkActivated ? Follow::openCall : Follow::nothing};
    if (signsIn) return {ActionPolicy::cancel, endsCalls, Follow::signIn};
    if (local && connecting(*url)) return {ActionPolicy::cancel, endsCalls, Follow::connect};
    if (action.targetFrame && !action.targetFrame->isMainFrame) return {ActionPolicy::allow, endsCalls, Follow::nothing};
    if (local || (url && (url->scheme() == "about" || url->scheme() == "data")))
        return {ActionPolicy::allow, endsCalls, Follow::nothing};
    if (SiteDoor::external(url)) return {ActionPolicy::cancel, endsCalls, Follow::openOutside};
    return {ActionPolicy::cancel, endsCalls, Follow::nothing};
}

ResponsePolicy routeResponse(const NavigationResponse& response) {
    // A nested frame of another site never saves a file: its response is shown, or not at all.
    if (!response.isForMainFrame && !isLocal(response.url)) return ResponsePolicy::allow;
    if (response.isHttp) {
        const auto disposition = headerField(response.headers, "Content-Disposition");
        if (disposition && disposition->starts_with("attachment")) return ResponsePolicy::download;
    }
    return response.canShowMIMEType ? ResponsePolicy::allow : ResponsePolicy::download;
}

NewWindowRoute routeNewWindow(const std::optional<Url>& url) {
    if (!url) return NewWindowRoute::nothing;
    const Settings& s = settings();
    if (SiteDoor::callPage(url, s.site, s.appDomain)) return NewWindowRoute::openCall;
    if (isLocal(url)) {
        // An email's attachment part; every other pop-up to the app's own pages but a connect
        // hand-off opens nothing.
        if (url->path().find("/part/") != std::string::npos) return NewWindowRoute::attachment;
        return connecting(*url) ? NewWindowRoute::connect : NewWindowRoute::nothing;
    }
    return SiteDoor::external(url) ? NewWindowRoute::openOutside : NewWindowRoute::nothing;
}

}  // namespace brindlow
