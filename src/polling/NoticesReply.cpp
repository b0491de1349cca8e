/*
 * Reads the body of a notices reply into plain structs. readNoticesReply parses the outer object,
 * readCompanyEntry fills one entry per company, and a reader for each section handles chat, mail
 * and website. A missing section stays absent instead of turning into an empty one. Entries are
 * not judged here: one without an id or host is still passed on, and announceAcross skips it.
 */
#include "polling/NoticesReply.h"

#include <algorithm>
#include <utility>

namespace brindlow {

namespace {

// Keeps "absent" apart from zero: -3 becomes 0, while a missing number stays missing.
std::optional<std::int64_t> notNegative(std::optional<std::int64_t> number) {
    if (!number) return std::nullopt;
    return std::max<std::int64_t>(*number, 0);
}

std::optional<ChatSection> readChatSection(const std::optional<json::Object>& section) {
    if (!section) return std::nullopt;
    ChatSection chat;
    chat.state = section->maybeText("state");
    chat.badge = section->count("badge");
    chat.next = section->maybeInteger("next");
    const auto items = section->objects("items");
    chat.items.reserve(items.size());
    for (const json::Object& item : items) chat.items.push_back(readChatItem(item));
    return chat;
}

// Notices that cannot be read are left out, so the list may be shorter than the one sent; mail
// items are all kept, whatever fields they lack.
std::optional<MailSection> readMailSection(const std::optional<json::Object>& section) {
    if (!section) return std::nullopt;
    MailSection mail;
    mail.state = section->maybeText("state");
    mail.count = section->count("count");
    const auto notices = section->objects("notices");
    mail.notices.reserve(notices.size());
    for (const json::Object& notice : notices)
        if (auto read = readMailNotice(notice)) mail.notices.push_back(std::move(*read));
    mail.next = section->maybeInteger("next");
    mail.wait = section->integers("wait");
    const auto items = section->objects("items");
    mail.items.reserve(items.size());
    for (const json::Object& item : items) mail.items.push_back(readMailItem(item));
    return mail;
}

std::optional<WebsiteSection> readWebsiteSection(const std::optional<json::Object>& section) {
    if (!section) return std::nullopt;
    WebsiteSection website;
    website.state = section->maybeText("state");
    // Goes through notNegative rather than count, as the chat badge does, because a missing
    // website badge must not look like 0.
    website.badge = notNegative(section->maybeInteger("badge"));
    const auto items = section->objects("items");
    website.items.reserve(items.size());
    for (const json::Object& item : items)
        if (auto read = readWebsiteItem(item)) website.items.push_back(std::move(*read));
    return website;
}

// Filled in place: saves moving a large entry into the list, for every company of every pass.
void readCompanyEntry(const json::Object& entry, CompanyEntry& read) {
    read.id = entry.maybeText("id");
    read.host = entry.maybeText("host");
    read.name = entry.maybeText("name");
    read.state = entry.maybeText("state");
    read.chat = readChatSection(entry.object("chat"));
    read.mail = readMailSection(entry.object("mail"));
    read.website = readWebsiteSection(entry.object("website"));
}

}  // namespace

std::optional<NoticesReply> readNoticesReply(std::string_view body) {
    const auto reply = json::parseObject(body);
    if (!reply) return std::nullopt;
    // An empty list is a valid reply and makes announceAcross drop every record; a missing list
    // gives no reply at all, and the records stay.
    const auto companies = reply->maybeObjects("companies");
    if (!companies) return std::nullopt;
    NoticesReply notices;
    notices.companies.reserve(companies->size());
    // emplace_back returns a reference to the new entry, which is filled before the next one is
    // added, so growth of the list cannot leave it dangling.
    for (const json::Object& entry : *companies) readCompanyEntry(entry, notices.companies.emplace_back());
    notices.label = reply->boolean("label");
    return notices;
}

}  // namespace brindlow
