/*
 * Puts the poller's total on the app's badge, sending 0 for anything below 1.
 */
#include "polling/Announcer.h"

namespace brindlow {

void Announcer::updateBadge() {
    const std::int64_t total = counts_.badgeCount();
    platform_.app.setBadgeCount(total >= 1 ? total : 0);
}

}  // namespace brindlow
