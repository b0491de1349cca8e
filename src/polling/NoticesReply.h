#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "polling/ReplyItems.h"

namespace brindlow {

// The reply of the notices endpoint, one entry per company, read leniently: a key of another JSON
// type is absent, and a list with one element of another type is absent as a whole.

struct ChatSection {
    std::optional<std::string> state{};
    std::int64_t badge = 0;  // never below 0
    std::optional<std::int64_t> next{};
    std::vector<ChatItem> items{};

    friend bool operator==(const ChatSection&, const ChatSection&) = default;
};

struct MailSection {
    std::optional<std::string> state{};
    std::int64_t count = 0;  // never below 0
    std::vector<MailNotice> notices{};
    std::optional<std::int64_t> next{};
    std::vector<std::int64_t> wait{};
    std::vector<MailItem> items{};

    friend bool operator==(const MailSection&, const MailSection&) = default;
};

struct WebsiteSection {
    std::optional<std::string> state{};
    std::optional<std::int64_t> badge{};  // never below 0; absent leaves the count as it was
    std::vector<WebsiteItem> items{};

    friend bool operator==(const WebsiteSection&, const WebsiteSection&) = default;
};

struct CompanyEntry {
    std::optional<std::string> id{};
    std::optional<std::string> host{};
    std::optional<std::string> name{};
    std::optional<std::string> state{};
    std::optional<ChatSection> chat{};
    std::optional<MailSection> mail{};
    std::optional<WebsiteSection> website{};

    friend bool operator==(const CompanyEntry&, const CompanyEntry&) = default;
};

struct NoticesReply {
    std::vector<CompanyEntry> companies{};
    bool label = false;

    friend bool operator==(const NoticesReply&, const NoticesReply&) = default;
};

// Absent when the body is not a JSON object or has no "companies" array of objects.
std::optional<NoticesReply> readNoticesReply(std::string_view body);

}  // namespace brindlow
