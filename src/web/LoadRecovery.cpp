#include "base/Settings.h"
#include "platform/Weakly.h"
#include "site/Classification.h"
#include "web/ErrorPage.h"
#include "web/MailView.h"

namespace brindlow {

namespace {
constexpr Seconds retryAfter = 5.0;
}  // namespace

void MailView::provisionalNavigationFailed(WebView&, const NavigationError& error) {
    if (error.cancelled) return;
    showErrorUntilRetry(retryAfter);
}

// The home page is loaded again after a wait that grows while its process keeps dying soon after.
void MailView::contentProcessEnded(WebView&) { showErrorUntilRetry(crashes_.died(platform_.clock.now())); }

void MailView::showErrorUntilRetry(Seconds wait) {
    page_->loadHTMLString(errorPage(settings().site.host().value_or("")));
    if (retry_) retry_->invalidate();
    // A page the user reaches meanwhile does not cancel this: the home page loads all the same.
    retry_ = platform_.timers.oneShot(wait, weakly(shared_from_this(), [](MailView& self) {
                                         self.page_->load(WebRequest(settings().site));
                                     }));
}

void MailView::reload() {
    if (isLocal(page_->url())) {
        page_->reload();
    } else {
        page_->load(WebRequest(settings().site));
    }
}

}  // namespace brindlow
