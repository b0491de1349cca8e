/*
 * Carries out what the routing functions decide for this view's navigations, responses and
 * pop-ups. A route is worked out first, without effects here; the methods then turn it into a
 * policy answer, a shell call or an address opened outside. Pop-ups must also pass an
 * origin-or-gesture test and a rate limit.
 */
#include "web/MailView.h"
#include "web/NavigationRoutes.h"
#include "web/PageOrigin.h"

namespace brindlow {

void MailView::decideActionPolicy(WebView&, const NavigationAction& action, Once<void(ActionPolicy)> decision) {
    const ActionRoute route = routeAction(action);
    // Comes before openCall below, so a call opened by this same action is not closed again.
    if (route.endsCalls) shell_.closeCalls();
    if (route.then == Follow::openOutside) platform_.opener.open(*action.url);
    // Answered before the shell starts a call, sign-in or connect, so those begin with this
    // navigation already decided.
    decision(route.policy);
    if (route.then == Follow::openCall) shell_.openCall(*action.url);
    if (route.then == Follow::signIn) shell_.signIn(*action.url);
    if (route.then == Follow::connect) shell_.connect(*action.url);
}

void MailView::decideResponsePolicy(WebView&, const NavigationResponse& response, Once<void(ResponsePolicy)> decision) {
    decision(routeResponse(response));
}

void MailView::responseBecameDownload(WebView&, const std::shared_ptr<Download>& download) {
    if (download) shell_.tookDownload(download);
}

void MailView::provisionalNavigationStarted(WebView&) { shell_.navigationStarted(); }

void MailView::newWindowRequested(WebView&, const NavigationAction& action) {
    // A frame of another site opens nothing without the user; the app's own frames open what they
    // like. A request whose frame the platform cannot name counts as another site's.
    const std::optional<FrameInfo>& source = action.sourceFrame;
    if (!action.userGesture && !(source && (source->isMainFrame || fromApp(source->securityOrigin)))) return;
    const NewWindowRoute route = routeNewWindow(action.url);
    // The route is tested first, so requests that open nothing do not use up the allowance of
    // three per second.
    if (route == NewWindowRoute::nothing || !newWindows_.admit(platform_.clock.now())) return;
    switch (route) {
    case NewWindowRoute::nothing:
        return;
    case NewWindowRoute::openCall:
        shell_.openCall(*action.url);
        return;
    case NewWindowRoute::connect:
        shell_.connect(*action.url);
        return;
    case NewWindowRoute::openOutside:
        platform_.opener.open(*action.url);
        return;
    case NewWindowRoute::attachment:
        shell_.fetchAttachment(*action.url);
        return;
    }
}

}  // namespace brindlow
