#include "polling/Poller.h"

#include "base/Settings.h"
#include "site/Classification.h"

namespace brindlow {

Poller::Poller(Platform& platform, Shell& shell) : polling(settings().site), platform_(platform), shell_(shell) {}

void Poller::tick() {
    const bool multi = SiteDoor::inApp(shell_.shownAddress(), settings().appDomain) &&
                       (!acrossOff || !acrossOff->isValid());
    if (multi != usingAcross) {
        // Both contexts start clean on every switch, in either direction.
        usingAcross = multi;
        signedOut();
        ++acrossGeneration;
        across.clear();
        updateBadge();
    }
    if (usingAcross) {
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
        base = polling;  // a page of the domain that names no company keeps the last company polled
    if (!(base == polling)) {
        polling = base;
        signedOut();
    }
    return base;
}

void Poller::signedOut() {
    ++pollGeneration;
    mailCount = 0;
    chatCount = 0;
    websiteCount = 0;
    websiteSeen.reset();
    websiteTick = 0;
    updateBadge();
    after = 0;
    wait.clear();
    told = SeenIds();
    chatAfter.reset();
}

}  // namespace brindlow
