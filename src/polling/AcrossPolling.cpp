/*
 * Sets up the poller and answers from its state whether polling is paused and what the companies'
 * badges add up to.
 */
#include "polling/AcrossPolling.h"

#include <utility>

namespace brindlow {

AcrossPolling::AcrossPolling(Platform& platform, std::shared_ptr<CookieRequests> requests,
                             std::shared_ptr<Announcer> announcer)
    : platform_(platform), requests_(std::move(requests)), announcer_(std::move(announcer)) {}

// Without a timer there is no pause.
bool AcrossPolling::paused() const { return state_.acrossOff && state_.acrossOff->isValid(); }

std::int64_t AcrossPolling::badgeCount() const {
    std::int64_t total = 0;
    for (const auto& [id, company] : state_.across) total = addCount(total, company.badge());
    return total;
}

}  // namespace brindlow
