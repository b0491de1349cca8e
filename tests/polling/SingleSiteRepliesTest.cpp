/*
 * Feeds JSON texts to the readers of the mail, chat, website and summary replies and compares the
 * results with expected values. The readers are lenient inside an object and strict about the body
 * itself: a mistyped field falls back to its default, but a body that isn't exactly one JSON
 * object gives no reply at all. The summary reader returns a bare number, so there an unusable
 * body reads as 0, the same as a real zero.
 */
#include <gtest/gtest.h>

#include "polling/SingleSiteReplies.h"

namespace brindlow {
namespace {

TEST(MailReplyReading, ReadsEveryField) {
    const auto reply = readMailReply(R"({"count": 3, "next": 900, "wait": [7, 12],
        "notices": [{"key": "n1", "title": "T", "subtitle": "S", "body": "B", "hash": "#/drafts/1"}],
        "items": [{"who": "Ann", "subject": "Hi", "snippet": "Hello", "thread": 55, "id": 41}]})");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->count, 3);
    EXPECT_EQ(reply->next, 900);
    EXPECT_EQ(reply->wait, (std::vector<std::int64_t>{7, 12}));
    ASSERT_EQ(reply->notices.size(), 1u);
    EXPECT_EQ(reply->notices[0], (MailNotice{"n1", "T", "S", "B", "#/drafts/1", std::nullopt}));
    ASSERT_EQ(reply->items.size(), 1u);
    // The thread is a number in the JSON but text in the item, 55 becoming "55", while the id
    // stays a number.
    EXPECT_EQ(reply->items[0], (MailItem{41, "Ann", "Hi", "Hello", "55", std::nullopt}));
}

struct MailCase {
    const char* name;
    const char* body;
    MailReply expected;
};

TEST(MailReplyReading, LenientFields) {
    // Lists differ in how far one bad element reaches. An element of the wrong type empties the
    // whole list, so [1, "2"] leaves no waits, not even the 1; a notice without a text key costs
    // only itself, so of three notices just "k" stays. Numbers must be whole: 2.0 counts as 2, 1.5
    // is dropped.
    const MailCase cases[] = {
        {"EmptyObjectGivesDefaults", "{}", {}},
        {"NegativeCountIsZero", R"({"count": -3})", {}},
        {"TextCountIsZero", R"({"count": "3"})", {}},
        {"WholeFloatCountCounts", R"({"count": 2.0})", {.count = 2}},
        {"FractionalNextIsAbsent", R"({"next": 1.5})", {}},
        {"WaitWithTextElementIsEmpty", R"({"wait": [1, "2"]})", {}},
        {"ItemsWithNonObjectElementAreEmpty", R"({"items": [{"who": "A"}, 3]})", {}},
        {"NoticeWithoutKeyIsSkipped", R"({"notices": [{"title": "x"}, {"key": 5}, {"key": "k"}]})",
         {.notices = {MailNotice{.key = "k"}}}},
        {"ItemWithoutIdIsKept", R"({"items": [{"who": "A"}]})", {.items = {MailItem{.who = "A"}}}},
        {"MistypedTextsAreAbsent", R"({"items": [{"who": 1, "subject": null, "id": "4"}]})", {.items = {MailItem{}}}},
        {"TextThreadKeptAsWritten", R"({"items": [{"thread": "t-9"}]})", {.items = {MailItem{.thread = "t-9"}}}},
        {"ObjectThreadIsEmpty", R"({"items": [{"thread": {"a": 1}}]})", {.items = {MailItem{}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readMailReply(c.body), c.expected);
    }
}

TEST(SingleSiteReplyReading, BodiesThatAreNotObjectsAreUnusable) {
    // "{} x" shows that text after a complete object spoils the body too.
    for (const char* body : {"", "[]", "42", "\"text\"", "{", "{} x", "null"}) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(readMailReply(body));
        EXPECT_FALSE(readChatReply(body));
        EXPECT_FALSE(readWebsiteReply(body));
        EXPECT_EQ(readSummaryBadge(body), 0);
    }
}

TEST(ChatReplyReading, ReadsBadgeCursorAndItems) {
    const auto reply = readChatReply(R"({"badge": 2, "next": 40,
        "items": [{"tag": "c1", "title": "Jo", "subtitle": "S", "body": "B", "path": "/chat/1"}, {}]})");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->badge, 2);
    EXPECT_EQ(reply->next, 40);
    // An empty chat item is kept with its defaults, unlike a website item without an id.
    EXPECT_EQ(reply->items, (std::vector<ChatItem>{{"c1", "Jo", "S", "B", "/chat/1"}, {}}));
    EXPECT_EQ(readChatReply(R"({"badge": -1, "next": "40"})"), ChatReply{});
}

TEST(WebsiteReplyReading, ItemsWithoutTextIdAreSkipped) {
    const auto reply = readWebsiteReply(R"({"items": [{"id": "a", "tag": "t"}, {"tag": "u"}, {"id": 7}, {"id": "b"}]})");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->items, (std::vector<WebsiteItem>{{.id = "a", .tag = "t"}, {.id = "b"}}));
}

TEST(SummaryReading, BadgeIsACount) {
    EXPECT_EQ(readSummaryBadge(R"({"badge": 4})"), 4);
    EXPECT_EQ(readSummaryBadge(R"({"badge": -2})"), 0);
    EXPECT_EQ(readSummaryBadge(R"({"badge": "4"})"), 0);
    EXPECT_EQ(readSummaryBadge(R"({})"), 0);
}

}  // namespace
}  // namespace brindlow
