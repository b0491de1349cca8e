#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "polling/ReplyItems.h"

namespace brindlow {

// One notification about new mail: a single item, or a summary of them all.
struct MailAnnouncement {
    const MailItem* item = nullptr;  // the one mail; null for a summary
    std::size_t count = 1;           // how many mails it announces
    std::string senders;             // a summary's "who" values joined by ", "
    bool quiet = false;              // every mail it announces was heard from the page already
    std::vector<std::int64_t> ids;   // the ids it announces, in order

    bool summary() const { return item == nullptr; }
};

// The rule both polling modes follow for new mail: up to three items get a notification each, more
// get one summary; a notification is quiet when the page already sounded all it announces.
std::vector<MailAnnouncement> mailAnnouncements(const std::vector<MailItem>& items,
                                                const std::function<bool(const MailItem&)>& heard);

}  // namespace brindlow
