#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "polling/ReplyItems.h"

namespace brindlow {

// The JSON replies of the single-site checks, read leniently. Each reader is absent when the body
// is not a JSON object.

// "api/new-mail"
struct MailReply {
    std::int64_t count = 0;  // never below 0
    std::vector<MailNotice> notices{};
    std::optional<std::int64_t> next{};
    std::vector<std::int64_t> wait{};
    std::vector<MailItem> items{};

    friend bool operator==(const MailReply&, const MailReply&) = default;
};

// "a/chat/api/news"
struct ChatReply {
    std::int64_t badge = 0;  // never below 0
    std::optional<std::int64_t> next{};
    std::vector<ChatItem> items{};

    friend bool operator==(const ChatReply&, const ChatReply&) = default;
};

// "a/customers/api/news"
struct WebsiteReply {
    std::vector<WebsiteItem> items{};

    friend bool operator==(const WebsiteReply&, const WebsiteReply&) = default;
};

std::optional<MailReply> readMailReply(std::string_view body);
std::optional<ChatReply> readChatReply(std::string_view body);
std::optional<WebsiteReply> readWebsiteReply(std::string_view body);
// "a/customers/api/summary": the website-chat count, 0 for anything unusable.
std::int64_t readSummaryBadge(std::string_view body);

}  // namespace brindlow
