/*
 * Takes the chat, mail and website sections of one company's part of a reply, updates that
 * company's record and passes what is new to notify. An absent section changes nothing, and a
 * state other than "ok" ends the handling, with "closed" also zeroing the badge. The first usable
 * section of each kind sets the starting point without announcing anything; later ones are
 * measured against it. Chat, notice and website threads start with the company id, so equal tags
 * of two companies stay apart.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "polling/AcrossPolling.h"
#include "polling/MailAnnouncements.h"

namespace brindlow {

void AcrossPolling::acrossChat(const std::optional<ChatSection>& section, Company& company, const std::string& id) {
    if (!section) return;
    if (section->state != "ok") {
        if (section->state == "closed") company.chatBadge = 0;
        return;
    }
    company.chatBadge = section->badge;
    // Copied before the marker moves, since an empty old value is what identifies the first
    // section. With no marker and next 40, 40 is stored and nothing is announced; a later next of
    // 38 keeps 40 and its tagged items are announced. If next is missing the first time, the
    // marker stays empty and the following section counts as first again.
    const auto old = company.chatAfter;
    if (section->next) company.chatAfter = std::max(old.value_or(0), *section->next);
    if (!old) return;
    for (const ChatItem& item : section->items) {
        if (!item.tag) continue;
        notify(id + ":" + *item.tag, item.title.value_or("New message"), item.subtitle.value_or(""),
               item.body.value_or(""), company, item.path.value_or("/chat/"), false, {});
    }
}

void AcrossPolling::acrossMail(const std::optional<MailSection>& section, Company& company, const std::string& id) {
    if (!section) return;
    if (section->state != "ok") {
        if (section->state == "closed") company.mailBadge = 0;
        return;
    }
    company.mailBadge = section->count;
    // Zero means that no mail section has set a marker yet. The copy keeps that answer for the
    // checks below, after mailAfter has been overwritten.
    const std::int64_t old = company.mailAfter;
    // Cut to size with the other companies' keys once the whole reply is in (announceAcross).
    for (const MailNotice& notice : section->notices) {
        // The key is added before the check on old, so notices in the first section are remembered
        // and do not appear as new in the second.
        if (!company.told.add(notice.key)) continue;
        if (old == 0) continue;  // a record's first mail section only records the notices
        notify(id + ":" + notice.key, notice.title.value_or("Scheduled email"), notice.subtitle.value_or(""),
               notice.body.value_or(""), company, notice.path.value_or("/mail/#/drafts"), false, {});
    }
    if (section->next) company.mailAfter = *section->next;
    company.mailWait = section->wait;
    if (old == 0) return;

    // Joins the company's host and the app domain with a dot, "acme" and "example.net" giving
    // "acme.example.net", because wasHeard is asked per full host.
    const std::string siteHost = company.host + "." + settings().appDomain;
    const auto heardThere = [&](const MailItem& item) { return announcer_->wasHeard(siteHost, item); };
    for (const MailAnnouncement& mail : mailAnnouncements(section->items, heardThere)) {
        // Only the branch for a single mail reads mail.item; a summary is built from count and
        // senders alone.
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

void AcrossPolling::acrossWebsite(const std::optional<WebsiteSection>& section, Company& company,
                                const std::string& id) {
    if (!section) return;
    if (section->state != "ok") {
        if (section->state == "closed") company.websiteBadge = 0;
        return;
    }
    // A missing badge keeps the previous count instead of clearing it.
    if (section->badge) company.websiteBadge = *section->badge;
    if (company.websiteSeen) {
        for (const WebsiteItem& item : section->items) {
            // Untagged chats are passed over here but still recorded by the last loop, so one that
            // gains a tag later is not announced while its id is kept.
            if (company.websiteSeen->contains(item.id) || !item.tag) continue;
            notify(id + ":" + *item.tag, item.title.value_or("A visitor"), item.subtitle.value_or("Website chat"),
                   item.body.value_or(""), company, item.path.value_or("/customers/#/inbox"), false, {});
        }
    } else {
        // The set must exist before the last loop dereferences it.
        company.websiteSeen.emplace();
    }
    // Cut to size with the other companies' sets once the whole reply is in (announceAcross).
    for (const WebsiteItem& item : section->items) company.websiteSeen->add(item.id);
}

}  // namespace brindlow
