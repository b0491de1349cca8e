#include <cstdint>

#include "polling/Company.h"
#include "polling/Poller.h"

namespace brindlow {

void Poller::updateBadge() {
    std::int64_t total = 0;
    if (usingAcross_) {
        for (const auto& [id, company] : multi_.across) total = addCount(total, company.badge());
    } else {
        total = addCount(addCount(addCount(total, single_.mailCount), single_.chatCount), single_.websiteCount);
    }
    platform_.app.setBadgeCount(total >= 1 ? total : 0);
}

}  // namespace brindlow
