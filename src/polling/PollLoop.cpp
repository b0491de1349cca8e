#include "polling/Poller.h"

#include "base/Settings.h"
#include "site/Classification.h"

namespace brindlow {

void Poller::tick() {
    const bool multi = SiteDoor::inApp(shell_.shownAddress(), settings().appDomain) &&
                       (!multi_.acrossOff || !multi_.acrossOff->isValid());
    if (multi != usingAcross_) {
        // Both contexts start clean on every switch, in either direction.
        usingAcross_ = multi;
        signedOut();
        ++multi_.acrossGeneration;
        multi_.across.clear();
        updateBadge();
    }
    if (usingAcross_) {
        checkAcross();
        return;
    }
    check();
    checkChat();
    checkWebsiteChats();
}

Url Poller::pollBase() {
    const std::optional<Url> address = shell_.shownAddress();
    Url base = settings().site;
    if (auto company = SiteDoor::companyAddress(address, settings().appDomain))
        base = std::move(*company);
    else if (SiteDoor::inApp(address, settings().appDomain))
        base = single_.polling;  // a page of the domain that names no company keeps the last company polled
    if (!(base == single_.polling)) {
        single_.polling = base;
        signedOut();
    }
    return base;
}

void Poller::signedOut() {
    ++single_.pollGeneration;
    single_.mailCount = 0;
    single_.chatCount = 0;
    single_.websiteCount = 0;
    single_.websiteSeen.reset();
    single_.websiteTick = 0;
    updateBadge();
    single_.after = 0;
    single_.wait.clear();
    single_.told = SeenIds();
    single_.chatAfter.reset();
}

}  // namespace brindlow
