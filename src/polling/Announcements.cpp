/*
 * Turns the mail, chat and website replies of a single site into notification requests. The
 * builders at the top only fill in requests, with default texts for absent fields; the three
 * announce methods decide what is new, using markers and sets in state_ that outlast a reply.
 * Notices, chats and website chats in the first reply stay silent, while mail items are filtered
 * through wasHeard instead.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "polling/MailAnnouncements.h"
#include "polling/SingleSitePolling.h"

namespace brindlow {

namespace {

NotificationRequest noticeRequest(const MailNotice& notice) {
    NotificationRequest request;
    request.identifier = notice.key;
    request.title = notice.title.value_or("Scheduled email");
    request.subtitle = notice.subtitle.value_or("");
    request.body = notice.body.value_or("");
    request.sound = true;
    request.userInfo = {{"hash", notice.hash.value_or("#/drafts")}};
    return request;
}

// Leaves sound to announce, which knows whether the mail is quiet. An item with id 42 gets the
// hash "#/c/42"; one without an id gets no userInfo.
NotificationRequest mailRequest(const MailItem& item, std::string identifier) {
    NotificationRequest request;
    request.identifier = std::move(identifier);
    request.title = item.who.value_or("New email");
    request.subtitle = item.subject.value_or("");
    request.body = item.snippet.value_or("");
    request.threadIdentifier = item.thread;
    if (item.id) request.userInfo = {{"hash", "#/c/" + std::to_string(*item.id)}};
    return request;
}

NotificationRequest summaryRequest(const MailAnnouncement& summary, std::string identifier) {
    NotificationRequest request;
    request.identifier = std::move(identifier);
    request.title = std::to_string(summary.count) + " new emails";
    request.body = summary.senders;
    request.userInfo = {{"hash", "#/todo"}};
    return request;
}

NotificationRequest chatRequest(const ChatItem& item, std::string identifier) {
    NotificationRequest request;
    request.identifier = std::move(identifier);
    request.title = item.title.value_or("New message");
    request.subtitle = item.subtitle.value_or("");
    request.body = item.body.value_or("");
    request.sound = true;
    // Copied from the request because the identifier parameter has already been moved from.
    request.threadIdentifier = request.identifier;
    request.userInfo = {{"path", item.path.value_or("/chat/")}};
    return request;
}

NotificationRequest websiteRequest(const WebsiteItem& item) {
    NotificationRequest request;
    // An untagged chat falls back to its own id, so it is still announced under a stable
    // identifier.
    request.identifier = item.tag.value_or(item.id);
    request.title = item.title.value_or("A visitor");
    request.subtitle = item.subtitle.value_or("Website chat");
    request.body = item.body.value_or("");
    request.sound = true;
    request.threadIdentifier = request.identifier;
    request.userInfo = {{"path", item.path.value_or("/customers/#/inbox")}};
    return request;
}

}  // namespace

void SingleSitePolling::announce(const MailReply& reply) {
    state_.mailCount = reply.count;
    announcer_->updateBadge();
    // Read before next replaces state_.after, so the notice loop can tell a first reply (0) from a
    // later one.
    const std::int64_t previous = state_.after;
    for (const MailNotice& notice : reply.notices) {
        // Adding comes before the check on previous, so a notice held back in the first reply is
        // also known, and skipped, in the second.
        if (!state_.told.add(notice.key)) continue;
        // The first reply of a context only records the notices that are already there.
        if (previous != 0) platform_.notifications.add(noticeRequest(notice), {});
    }
    // Runs once every key of this reply is in, not inside the loop.
    state_.told.settle(noticeKeysKept);
    if (reply.next) state_.after = *reply.next;
    state_.wait = reply.wait;

    const std::string host = state_.polling.host().value_or("");
    const auto heardHere = [&](const MailItem& item) { return announcer_->wasHeard(host, item); };
    for (const MailAnnouncement& mail : mailAnnouncements(reply.items, heardHere)) {
        // The item is dereferenced only when the announcement is not a summary.
        NotificationRequest request = mail.summary() ? summaryRequest(mail, platform_.random.uuid())
                                                     : mailRequest(*mail.item, platform_.random.uuid());
        // Must be set before the request is added, and it also decides whether soundedHere may be
        // told about these mail ids.
        request.sound = !mail.quiet;
        platform_.notifications.add(request, {});
        if (request.sound && !announcer_->showingOwn(std::nullopt)) announcer_->soundedHere("", mail.ids);
    }
}

void SingleSitePolling::announceChat(const ChatReply& reply) {
    state_.chatCount = reply.badge;
    announcer_->updateBadge();
    // Has to be read before the marker is set, or the first reply would announce its whole
    // backlog. Starting empty, a reply with next 12 stores 12 and shows nothing; a following reply
    // with next 9 leaves 12 in place and announces its items. A first reply without next leaves
    // the marker empty, so the one after it is silent too.
    const bool priming = !state_.chatAfter;
    if (reply.next) state_.chatAfter = std::max(state_.chatAfter.value_or(0), *reply.next);
    if (priming) return;
    for (const ChatItem& item : reply.items)
        platform_.notifications.add(chatRequest(item, item.tag ? *item.tag : platform_.random.uuid()), {});
}

void SingleSitePolling::announceWebsiteChats(const WebsiteReply& reply) {
    // The chats open at the first reply are only recorded.
    if (state_.websiteSeen) {
        // The set is only read here and filled afterwards; with the ids added first, contains
        // would be true for every item and nothing would be announced.
        for (const WebsiteItem& item : reply.items)
            if (!state_.websiteSeen->contains(item.id)) platform_.notifications.add(websiteRequest(item), {});
    } else {
        state_.websiteSeen.emplace();
    }
    // Runs for the first reply as well, which is why the branch above creates the set.
    for (const WebsiteItem& item : reply.items) state_.websiteSeen->add(item.id);
    state_.websiteSeen->settle(websiteChatsKept);
}

}  // namespace brindlow
