/*
 * Keeps the context of the one site polled. pollBase derives that site from the address shown
 * before each check, and a change of site runs signedOut, which clears counts, cursors and the
 * memory of what was announced.
 */
#include "polling/SingleSitePolling.h"

#include <utility>

#include "base/Settings.h"
#include "polling/Company.h"
#include "site/Classification.h"

namespace brindlow {

SingleSitePolling::SingleSitePolling(Platform& platform, PollingShell& shell, std::shared_ptr<CookieRequests> requests,
                                     std::shared_ptr<Announcer> announcer)
    : platform_(platform),
      shell_(shell),
      requests_(std::move(requests)),
      announcer_(std::move(announcer)),
      state_(settings().site) {}

Url SingleSitePolling::pollBase() {
    const std::optional<Url> address = shell_.shownAddress();
    Url base = settings().site;
    if (auto company = SiteDoor::companyAddress(address, settings().appDomain))
        base = std::move(*company);
    else if (SiteDoor::inApp(address, settings().appDomain))
        base = state_.polling;  // a page of the domain that names no company keeps the last company polled
    // Each check of a tick calls this, so resetting without a change would void the replies to
    // requests just sent.
    if (!(base == state_.polling)) {
        state_.polling = base;
        signedOut();
    }
    return base;
}

// The checking flags are left alone: requests already out clear them when they answer, though the
// raised generation voids the rest of their replies.
void SingleSitePolling::signedOut() {
    ++state_.pollGeneration;
    state_.mailCount = 0;
    state_.chatCount = 0;
    state_.websiteCount = 0;
    state_.websiteSeen.reset();
    state_.websiteTick = 0;
    announcer_->updateBadge();
    state_.after = 0;
    state_.wait.clear();
    state_.told = SeenIds();
    state_.chatAfter.reset();
}

std::int64_t SingleSitePolling::badgeCount() const {
    return addCount(addCount(addCount(0, state_.mailCount), state_.chatCount), state_.websiteCount);
}

}  // namespace brindlow
