/*
 * Decides how new mail is grouped into notifications: none for an empty list, one each for up to
 * three mails, a single summary from four on.
 */
#include "polling/MailAnnouncements.h"

namespace brindlow {

namespace {
constexpr std::size_t mailsOneByOne = 3;
}  // namespace

std::vector<MailAnnouncement> mailAnnouncements(const std::vector<MailItem>& items,
                                                const std::function<bool(const MailItem&)>& heard) {
    std::vector<MailAnnouncement> announcements;
    if (items.empty()) return announcements;
    if (items.size() <= mailsOneByOne) {
        for (const MailItem& item : items) {
            // Points into `items`, so the caller must keep that vector alive and unchanged while
            // it uses the announcements.
            MailAnnouncement one{.item = &item, .count = 1, .senders = {}, .quiet = heard(item), .ids = {}};
            if (item.id) one.ids.push_back(*item.id);
            announcements.push_back(std::move(one));
        }
        return announcements;
    }
    // Starts out quiet so that one unheard mail is enough to make the whole summary sound.
    MailAnnouncement summary{.item = nullptr, .count = items.size(), .senders = {}, .quiet = true, .ids = {}};
    for (const MailItem& item : items) {
        // A mail without a sender or id still counts: four mails, one of them without "who", give
        // a count of 4 and three names.
        if (item.who) summary.senders += (summary.senders.empty() ? "" : ", ") + *item.who;
        if (item.id) summary.ids.push_back(*item.id);
        summary.quiet = summary.quiet && heard(item);
    }
    announcements.push_back(std::move(summary));
    return announcements;
}

}  // namespace brindlow
