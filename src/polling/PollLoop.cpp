#include "polling/Poller.h"

#include "base/Settings.h"
#include "site/Classification.h"

namespace brindlow {

void Poller::tick() {
    const bool multi = SiteDoor::inApp(shell_.shownAddress(), settings().appDomain) && !across_->paused();
    if (multi != usingAcross_) {
        // Both contexts start clean on every switch, in either direction.
        usingAcross_ = multi;
        single_->signedOut();
        across_->signedOutAcross();
    }
    if (usingAcross_) {
        across_->checkAcross();
        return;
    }
    single_->check();
    single_->checkChat();
    single_->checkWebsiteChats();
}

}  // namespace brindlow
