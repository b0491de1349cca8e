#include <cstdint>
#include <limits>

#include "app/AppDelegate.h"

namespace brindlow {

namespace {

// Counts come from the server; a sum past the range stops at its top instead of wrapping.
std::int64_t plus(std::int64_t total, std::int64_t count) {
    if (count <= 0) return total;
    const std::int64_t room = std::numeric_limits<std::int64_t>::max() - total;
    return count > room ? std::numeric_limits<std::int64_t>::max() : total + count;
}

}  // namespace

void AppDelegate::updateBadge() {
    std::int64_t total = 0;
    if (usingAcross) {
        for (const auto& [id, company] : across) total = plus(total, company.badge());
    } else {
        total = plus(plus(plus(total, mailCount), chatCount), websiteCount);
    }
    platform.app.setBadgeCount(total >= 1 ? total : 0);
}

}  // namespace brindlow
