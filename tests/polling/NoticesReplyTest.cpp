/*
 * Checks how the JSON body of a notices reply is read into typed entries. A body that is not an
 * object with an array of company objects gives no reply at all. Below that level reading is
 * lenient: a bad key, section or item falls back to a default or is left out, and the rest of the
 * entry survives.
 */
#include <gtest/gtest.h>

#include "polling/NoticesReply.h"

namespace brindlow {
namespace {

// The reader passes states on without judging them, so the website section marked "closed" is
// still filled in.
TEST(NoticesReplyReading, ReadsEntriesAndSections) {
    const auto reply = readNoticesReply(R"({"label": true, "companies": [{
        "id": "c1", "host": "acme", "name": "Acme", "state": "ok",
        "chat": {"state": "ok", "badge": 2, "next": 40, "items": [{"tag": "t1", "title": "Jo"}]},
        "mail": {"state": "ok", "count": 3, "next": 12, "wait": [5], "notices": [{"key": "k", "path": "/mail/#/x"}],
                 "items": [{"id": 9, "who": "Ann", "path": "/mail/#/c/9"}]},
        "website": {"state": "closed", "badge": 1, "items": [{"id": "w1", "tag": "v"}]}}]})");
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->label);
    ASSERT_EQ(reply->companies.size(), 1u);
    const CompanyEntry& entry = reply->companies[0];
    EXPECT_EQ(entry.id, "c1");
    EXPECT_EQ(entry.host, "acme");
    EXPECT_EQ(entry.name, "Acme");
    EXPECT_EQ(entry.state, "ok");
    EXPECT_EQ(entry.chat, (ChatSection{"ok", 2, 40, {ChatItem{.tag = "t1", .title = "Jo"}}}));
    EXPECT_EQ(entry.mail, (MailSection{"ok", 3, {MailNotice{.key = "k", .path = "/mail/#/x"}}, 12, {5},
                                       {MailItem{.id = 9, .who = "Ann", .path = "/mail/#/c/9"}}}));
    EXPECT_EQ(entry.website, (WebsiteSection{"closed", 1, {WebsiteItem{.id = "w1", .tag = "v"}}}));
}

struct UnusableCase {
    const char* name;
    const char* body;
};

// In the last row a single string among the companies spoils the whole reply, although the first
// company is fine.
TEST(NoticesReplyReading, WithoutCompaniesArrayTheReplyIsUnusable) {
    const UnusableCase cases[] = {
        {"NotJson", "<html>"},
        {"NotAnObject", "[]"},
        {"NoCompanies", R"({"label": true})"},
        {"CompaniesNotArray", R"({"companies": {}})"},
        {"CompanyNotObject", R"({"companies": [{"id": "a", "host": "acme"}, "b"]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(readNoticesReply(c.body));
    }
}

// `entry` is the JSON text of one company, compared as a whole with `expected`.
struct EntryCase {
    const char* name;
    const char* entry;
    CompanyEntry expected;
};

// A section of the wrong type is absent, whereas an empty object gives a section with defaults.
// One malformed item empties its whole list, and a fraction does the same to `wait`. Website items
// without an id are skipped singly, but chat items without a tag are kept.
TEST(NoticesReplyReading, LenientEntries) {
    const EntryCase cases[] = {
        {"EmptyEntry", "{}", {}},
        {"MistypedKeysAreAbsent", R"({"id": 1, "host": ["acme"], "name": null, "state": true})", {}},
        {"SectionNotObjectIsAbsent", R"({"chat": [], "mail": "x", "website": 3})", {}},
        {"EmptySectionsGiveDefaults", R"({"chat": {}, "mail": {}, "website": {}})",
         {.chat = ChatSection{}, .mail = MailSection{}, .website = WebsiteSection{}}},
        {"NegativeCountsAreZero", R"({"chat": {"badge": -2}, "mail": {"count": -3}, "website": {"badge": -1}})",
         {.chat = ChatSection{}, .mail = MailSection{}, .website = WebsiteSection{.badge = 0}}},
        {"OneMalformedItemEmptiesItems", R"({"chat": {"items": [{"tag": "a"}, 7]}})", {.chat = ChatSection{}}},
        {"ItemsWithoutIdentityKept", R"({"chat": {"items": [{"title": "x"}]}})",
         {.chat = ChatSection{.items = {ChatItem{.title = "x"}}}}},
        {"WebsiteItemsWithoutIdSkipped", R"({"website": {"items": [{"tag": "x"}, {"id": "w"}]}})",
         {.website = WebsiteSection{.items = {WebsiteItem{.id = "w"}}}}},
        {"WaitWithFractionIsEmpty", R"({"mail": {"wait": [1, 2.5]}})", {.mail = MailSection{}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = readNoticesReply(std::string(R"({"companies": [)") + c.entry + "]}");
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->companies.size(), 1u);
        EXPECT_EQ(reply->companies[0], c.expected);
    }
}

TEST(NoticesReplyReading, LabelIsFalseUnlessTrueBoolean) {
    EXPECT_FALSE(readNoticesReply(R"({"companies": []})")->label);
    // The string "true" is not a boolean, so it reads as false without making the reply unusable.
    EXPECT_FALSE(readNoticesReply(R"({"companies": [], "label": "true"})")->label);
    EXPECT_TRUE(readNoticesReply(R"({"companies": [], "label": true})")->label);
}

}  // namespace
}  // namespace brindlow
