#include "app/AppDelegate.h"
#include "platform/Weakly.h"
#include "site/Classification.h"
#include "web/ErrorPage.h"

namespace brindlow {

namespace {
constexpr Seconds retryAfter = 5.0;
}  // namespace

void AppDelegate::provisionalNavigationFailed(WebView& view, const NavigationError& error) {
    if (error.cancelled) return;
    view.loadHTMLString(errorPage(settings().site.host().value_or("")));
    if (retry) retry->invalidate();
    // A page the user reaches meanwhile does not cancel this: the home page loads all the same.
    retry = platform.timers.oneShot(retryAfter, weakly(shared_from_this(), [](AppDelegate& self) {
                                        if (self.web) self.web->load(WebRequest(settings().site));
                                    }));
}

void AppDelegate::contentProcessEnded(WebView& view) { view.load(WebRequest(settings().site)); }

void AppDelegate::reload() {
    if (!web) return;
    if (isLocal(web->url())) {
        web->reload();
    } else {
        web->load(WebRequest(settings().site));
    }
}

}  // namespace brindlow
