#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "polling/SeenIds.h"

namespace brindlow {

// Counts come from the server: a negative one adds nothing, and a sum past the range stops at its
// top instead of wrapping.
inline std::int64_t addCount(std::int64_t total, std::int64_t count) {
    if (count <= 0) return total;
    const std::int64_t room = std::numeric_limits<std::int64_t>::max() - total;
    return count > room ? std::numeric_limits<std::int64_t>::max() : total + count;
}

// One company of multi-company polling: its names, cursors, what it has announced and its badge
// counts. A plain value: copied out of the map, changed, stored back.
struct Company {
    std::string host{};  // the company's name on the company-site domain
    std::string name{};  // display name
    std::optional<std::int64_t> chatAfter{};
    std::int64_t mailAfter = 0;  // 0: the company's mail is not primed yet
    std::vector<std::int64_t> mailWait{};
    // Keys of mail notices taken in: those of the latest reply, and at most noticeKeysKept others
    // (fewer when a reply lists very many companies).
    SeenIds told{};
    // Ids of website chats seen: those of the latest reply, and at most websiteChatsKept others
    // (fewer when a reply lists very many companies).
    std::optional<SeenIds> websiteSeen{};
    std::int64_t chatBadge = 0;
    std::int64_t mailBadge = 0;
    std::int64_t websiteBadge = 0;

    std::int64_t badge() const { return addCount(addCount(addCount(0, chatBadge), mailBadge), websiteBadge); }

    friend bool operator==(const Company&, const Company&) = default;
};

}  // namespace brindlow
