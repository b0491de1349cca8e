#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "polling/SingleSiteReplies.h"

namespace brindlow {

namespace {

// Up to this many new mails get a notification each; more get one summary.
constexpr std::size_t mailsOneByOne = 3;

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

NotificationRequest summaryRequest(const std::vector<MailItem>& items, std::string identifier) {
    NotificationRequest request;
    request.identifier = std::move(identifier);
    request.title = std::to_string(items.size()) + " new emails";
    for (const MailItem& item : items) {
        if (!item.who) continue;
        if (!request.body.empty()) request.body += ", ";
        request.body += *item.who;
    }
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
    request.threadIdentifier = request.identifier;
    request.userInfo = {{"path", item.path.value_or("/chat/")}};
    return request;
}

NotificationRequest websiteRequest(const WebsiteItem& item) {
    NotificationRequest request;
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

void AppDelegate::announce(const MailReply& reply) {
    mailCount = reply.count;
    updateBadge();
    const std::int64_t previous = after;
    for (const MailNotice& notice : reply.notices) {
        if (!told.insert(notice.key).second) continue;
        // The first reply of a context only records the notices that are already there.
        if (previous != 0) deliver(noticeRequest(notice));
    }
    if (reply.next) after = *reply.next;
    wait = reply.wait;
    if (reply.items.empty()) return;

    const std::string host = polling.host().value_or("");
    if (reply.items.size() <= mailsOneByOne) {
        for (const MailItem& item : reply.items) {
            NotificationRequest request = mailRequest(item, platform.random.uuid());
            request.sound = !wasHeard(host, item);
            deliver(request);
            if (request.sound && !showingOwn(std::nullopt) && item.id) soundedHere("", {*item.id});
        }
        return;
    }
    NotificationRequest request = summaryRequest(reply.items, platform.random.uuid());
    std::vector<std::int64_t> ids;
    for (const MailItem& item : reply.items) {
        if (!wasHeard(host, item)) request.sound = true;
        if (item.id) ids.push_back(*item.id);
    }
    deliver(request);
    if (request.sound && !showingOwn(std::nullopt)) soundedHere("", ids);
}

void AppDelegate::announceChat(const ChatReply& reply) {
    chatCount = reply.badge;
    updateBadge();
    const bool priming = !chatAfter;
    if (reply.next) chatAfter = std::max(chatAfter.value_or(0), *reply.next);
    if (priming) return;
    for (const ChatItem& item : reply.items) deliver(chatRequest(item, item.tag ? *item.tag : platform.random.uuid()));
}

void AppDelegate::announceWebsiteChats(const WebsiteReply& reply) {
    std::set<std::string> ids;
    for (const WebsiteItem& item : reply.items) ids.insert(item.id);
    if (!websiteSeen) {
        websiteSeen = std::move(ids);
        return;
    }
    for (const WebsiteItem& item : reply.items)
        if (!websiteSeen->contains(item.id)) deliver(websiteRequest(item));
    websiteSeen->merge(ids);
}

}  // namespace brindlow
