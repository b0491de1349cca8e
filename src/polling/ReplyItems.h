#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/Json.h"

namespace brindlow {

// The items that the server's replies list, in both polling modes. Texts are absent when the reply
// leaves them out or gives another type; the announcers choose the fallbacks.

// A notice about a scheduled email. Only notices with a "key" are read.
struct MailNotice {
    std::string key{};
    std::optional<std::string> title{};
    std::optional<std::string> subtitle{};
    std::optional<std::string> body{};
    std::optional<std::string> hash{};  // single-site routing inside the mail app
    std::optional<std::string> path{};  // multi-company routing on the company site

    friend bool operator==(const MailNotice&, const MailNotice&) = default;
};

struct MailItem {
    std::optional<std::int64_t> id{};
    std::optional<std::string> who{};
    std::optional<std::string> subject{};
    std::optional<std::string> snippet{};
    std::string thread{};  // any value in its text form; "" when absent
    std::optional<std::string> path{};

    friend bool operator==(const MailItem&, const MailItem&) = default;
};

struct ChatItem {
    std::optional<std::string> tag{};
    std::optional<std::string> title{};
    std::optional<std::string> subtitle{};
    std::optional<std::string> body{};
    std::optional<std::string> path{};

    friend bool operator==(const ChatItem&, const ChatItem&) = default;
};

// An open website chat. Only chats with an "id" are read.
struct WebsiteItem {
    std::string id{};
    std::optional<std::string> tag{};
    std::optional<std::string> title{};
    std::optional<std::string> subtitle{};
    std::optional<std::string> body{};
    std::optional<std::string> path{};

    friend bool operator==(const WebsiteItem&, const WebsiteItem&) = default;
};

// Each reader takes one element of its list; a list with an element that is not an object is
// already dropped as a whole by the lenient readers.
std::optional<MailNotice> readMailNotice(const json::Object& notice);
MailItem readMailItem(const json::Object& item);
ChatItem readChatItem(const json::Object& item);
std::optional<WebsiteItem> readWebsiteItem(const json::Object& item);

}  // namespace brindlow
