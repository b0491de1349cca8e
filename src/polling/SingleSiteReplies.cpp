/*
 * Reads the bodies of the single-site replies into plain structs, element by element through the
 * ReplyItems readers. An empty object still yields a reply, while an array yields nullopt, which
 * countReplied handles like a failed request.
 */
#include "polling/SingleSiteReplies.h"

#include <utility>

namespace brindlow {

std::optional<MailReply> readMailReply(std::string_view body) {
    const auto reply = json::parseObject(body);
    if (!reply) return std::nullopt;
    MailReply mail;
    mail.count = reply->count("count");
    // A notice without a key is left out alone; the others stay, in order.
    for (const json::Object& notice : reply->objects("notices"))
        if (auto read = readMailNotice(notice)) mail.notices.push_back(std::move(*read));
    // Stays absent when the reply gives none, so that it differs from a cursor of 0.
    mail.next = reply->maybeInteger("next");
    mail.wait = reply->integers("wait");
    for (const json::Object& item : reply->objects("items")) mail.items.push_back(readMailItem(item));
    return mail;
}

std::optional<ChatReply> readChatReply(std::string_view body) {
    const auto reply = json::parseObject(body);
    if (!reply) return std::nullopt;
    ChatReply chat;
    chat.badge = reply->count("badge");
    chat.next = reply->maybeInteger("next");
    for (const json::Object& item : reply->objects("items")) chat.items.push_back(readChatItem(item));
    return chat;
}

std::optional<WebsiteReply> readWebsiteReply(std::string_view body) {
    const auto reply = json::parseObject(body);
    if (!reply) return std::nullopt;
    WebsiteReply website;
    for (const json::Object& item : reply->objects("items"))
        if (auto read = readWebsiteItem(item)) website.items.push_back(std::move(*read));
    return website;
}

std::int64_t readSummaryBadge(std::string_view body) {
    const auto reply = json::parseObject(body);
    // The caller cannot tell an unreadable body from a count of 0.
    return reply ? reply->count("badge") : 0;
}

}  // namespace brindlow
