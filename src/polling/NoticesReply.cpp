#include "polling/NoticesReply.h"

#include <algorithm>
#include <utility>

namespace brindlow {

namespace {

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
    for (const json::Object& item : section->objects("items")) chat.items.push_back(readChatItem(item));
    return chat;
}

std::optional<MailSection> readMailSection(const std::optional<json::Object>& section) {
    if (!section) return std::nullopt;
    MailSection mail;
    mail.state = section->maybeText("state");
    mail.count = section->count("count");
    for (const json::Object& notice : section->objects("notices"))
        if (auto read = readMailNotice(notice)) mail.notices.push_back(std::move(*read));
    mail.next = section->maybeInteger("next");
    mail.wait = section->integers("wait");
    for (const json::Object& item : section->objects("items")) mail.items.push_back(readMailItem(item));
    return mail;
}

std::optional<WebsiteSection> readWebsiteSection(const std::optional<json::Object>& section) {
    if (!section) return std::nullopt;
    WebsiteSection website;
    website.state = section->maybeText("state");
    website.badge = notNegative(section->maybeInteger("badge"));
    for (const json::Object& item : section->objects("items"))
        if (auto read = readWebsiteItem(item)) website.items.push_back(std::move(*read));
    return website;
}

CompanyEntry readCompanyEntry(const json::Object& entry) {
    return CompanyEntry{entry.maybeText("id"),
                        entry.maybeText("host"),
                        entry.maybeText("name"),
                        entry.maybeText("state"),
                        readChatSection(entry.object("chat")),
                        readMailSection(entry.object("mail")),
                        readWebsiteSection(entry.object("website"))};
}

}  // namespace

std::optional<NoticesReply> readNoticesReply(std::string_view body) {
    const auto reply = json::parseObject(body);
    if (!reply) return std::nullopt;
    const auto companies = reply->maybeObjects("companies");
    if (!companies) return std::nullopt;
    NoticesReply notices;
    notices.companies.reserve(companies->size());
    for (const json::Object& entry : *companies) notices.companies.push_back(readCompanyEntry(entry));
    notices.label = reply->boolean("label");
    return notices;
}

}  // namespace brindlow
