#include <cstdint>

#include "app/AppDelegate.h"
#include "polling/Company.h"

namespace brindlow {

void AppDelegate::updateBadge() {
    std::int64_t total = 0;
    if (usingAcross) {
        for (const auto& [id, company] : across) total = addCount(total, company.badge());
    } else {
        total = addCount(addCount(addCount(total, mailCount), chatCount), websiteCount);
    }
    platform.app.setBadgeCount(total >= 1 ? total : 0);
}

}  // namespace brindlow
