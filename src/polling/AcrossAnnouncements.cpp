#include <algorithm>
#include <cstddef>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/Settings.h"
#include "polling/MailAnnouncements.h"
#include "polling/Poller.h"

namespace brindlow {

namespace {

constexpr std::size_t websiteSeenKept = 500;

// The ids of this section joined to the ones seen before. When the union is too large, older ids
// go first: every id listed now is kept, however many there are, since forgetting an open chat
// would announce it again on the next pass.
void remember(std::optional<std::set<std::string>>& seen, const std::vector<WebsiteItem>& items) {
    if (seen) {
        const auto unseen = std::count_if(items.begin(), items.end(),
                                          [&](const WebsiteItem& item) { return !seen->contains(item.id); });
        if (seen->size() + static_cast<std::size_t>(unseen) <= websiteSeenKept) {
            for (const WebsiteItem& item : items) seen->insert(item.id);
            return;
        }
    }
    std::set<std::string> kept;
    for (const WebsiteItem& item : items) kept.insert(item.id);
    if (seen) {
        for (auto id = seen->begin(); id != seen->end() && kept.size() < websiteSeenKept; ++id) kept.insert(*id);
    }
    seen = std::move(kept);
}

}  // namespace

void Poller::acrossChat(const std::optional<ChatSection>& section, Company& company, const std::string& id) {
    if (!section) return;
    if (section->state != "ok") {
        if (section->state == "closed") company.chatBadge = 0;
        return;
    }
    company.chatBadge = section->badge;
    const auto old = company.chatAfter;
    if (section->next) company.chatAfter = std::max(old.value_or(0), *section->next);
    if (!old) return;
    for (const ChatItem& item : section->items) {
        if (!item.tag) continue;
        notify(id + ":" + *item.tag, item.title.value_or("New message"), item.subtitle.value_or(""),
               item.body.value_or(""), company, item.path.value_or("/chat/"), false, {});
    }
}

void Poller::acrossMail(const std::optional<MailSection>& section, Company& company, const std::string& id) {
    if (!section) return;
    if (section->state != "ok") {
        if (section->state == "closed") company.mailBadge = 0;
        return;
    }
    company.mailBadge = section->count;
    const std::int64_t old = company.mailAfter;
    for (const MailNotice& notice : section->notices) {
        if (!company.told.insert(notice.key).second) continue;
        if (old == 0) continue;  // a record's first mail section only records the notices
        notify(id + ":" + notice.key, notice.title.value_or("Scheduled email"), notice.subtitle.value_or(""),
               notice.body.value_or(""), company, notice.path.value_or("/mail/#/drafts"), false, {});
    }
    if (section->next) company.mailAfter = *section->next;
    company.mailWait = section->wait;
    if (old == 0) return;

    const std::string siteHost = company.host + "." + settings().appDomain;
    const auto heardThere = [&](const MailItem& item) { return wasHeard(siteHost, item); };
    for (const MailAnnouncement& mail : mailAnnouncements(section->items, heardThere)) {
        if (mail.summary()) {
            notify(platform_.random.uuid(), std::to_string(mail.count) + " new emails", "", mail.senders, company,
                   "/mail/#/todo", mail.quiet, mail.ids);
        } else {
            notify(platform_.random.uuid(), mail.item->who.value_or("New email"), mail.item->subject.value_or(""),
                   mail.item->snippet.value_or(""), company, mail.item->path.value_or("/mail/#/todo"), mail.quiet,
                   mail.ids);
        }
    }
}

void Poller::acrossWebsite(const std::optional<WebsiteSection>& section, Company& company,
                                const std::string& id) {
    if (!section) return;
    if (section->state != "ok") {
        if (section->state == "closed") company.websiteBadge = 0;
        return;
    }
    if (section->badge) company.websiteBadge = *section->badge;
    if (company.websiteSeen) {
        for (const WebsiteItem& item : section->items) {
            if (company.websiteSeen->contains(item.id) || !item.tag) continue;
            notify(id + ":" + *item.tag, item.title.value_or("A visitor"), item.subtitle.value_or("Website chat"),
                   item.body.value_or(""), company, item.path.value_or("/customers/#/inbox"), false, {});
        }
    }
    remember(company.websiteSeen, section->items);
}

}  // namespace brindlow
