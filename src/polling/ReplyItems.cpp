/*
 * Turns one JSON object of a reply's list into a typed item. Where a key or an id is required, its
 * absence gives nullopt, and the caller can skip that item alone.
 */
#include "polling/ReplyItems.h"

#include <utility>

namespace brindlow {

std::optional<MailNotice> readMailNotice(const json::Object& notice) {
    auto key = notice.maybeText("key");
    if (!key) return std::nullopt;
    // Filled by position: the order must match the fields of MailNotice, and two swapped texts
    // would still compile.
    return MailNotice{std::move(*key),          notice.maybeText("title"), notice.maybeText("subtitle"),
                      notice.maybeText("body"), notice.maybeText("hash"),  notice.maybeText("path")};
}

MailItem readMailItem(const json::Object& item) {
    return MailItem{item.maybeInteger("id"),  item.maybeText("who"),  item.maybeText("subject"),
                    item.maybeText("snippet"), item.textForm("thread"), item.maybeText("path")};
}

ChatItem readChatItem(const json::Object& item) {
    return ChatItem{item.maybeText("tag"), item.maybeText("title"), item.maybeText("subtitle"), item.maybeText("body"),
                    item.maybeText("path")};
}

std::optional<WebsiteItem> readWebsiteItem(const json::Object& item) {
    // An id sent as a number counts as absent, so the item is dropped.
    auto id = item.maybeText("id");
    if (!id) return std::nullopt;
    return WebsiteItem{std::move(*id),           item.maybeText("tag"),  item.maybeText("title"),
                       item.maybeText("subtitle"), item.maybeText("body"), item.maybeText("path")};
}

}  // namespace brindlow
