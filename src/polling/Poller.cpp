/*
 * Wires the parts of polling and answers for the badge count of the mode in use.
 */
#include "polling/Poller.h"

namespace brindlow {

// requests_ and announcer_ are declared before single_ and across_, which are built from them.
Poller::Poller(Platform& platform, Shell& shell)
    : shell_(shell),
      requests_(std::make_shared<CookieRequests>(platform, shell)),
      announcer_(std::make_shared<Announcer>(platform, shell, static_cast<const Announcer::Counts&>(*this))),
      single_(std::make_shared<SingleSitePolling>(platform, shell, requests_, announcer_)),
      across_(std::make_shared<AcrossPolling>(platform, requests_, announcer_)) {}

std::int64_t Poller::badgeCount() const { return usingAcross_ ? across_->badgeCount() : single_->badgeCount(); }

}  // namespace brindlow
