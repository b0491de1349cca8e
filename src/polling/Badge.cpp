#include <cstdint>

#include "polling/Company.h"
#include "polling/Poller.h"

namespace brindlow {

void Poller::updateBadge() {
    std::int64_t total = 0;
    if (usingAcross) {
        for (const auto& [id, company] : across) total = addCount(total, company.badge());
    } else {
        total = addCount(addCount(addCount(total, mailCount), chatCount), websiteCount);
    }
    platform_.app.setBadgeCount(total >= 1 ? total : 0);
}

}  // namespace brindlow
