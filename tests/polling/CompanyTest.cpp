/*
 * Pins the starting values, field order and badge sum of the record that holds the polling state
 * of one company.
 */
#include <gtest/gtest.h>

#include <limits>

#include "polling/Company.h"

namespace brindlow {
namespace {

TEST(CompanyRecord, FreshRecordIsEmptyAndUnprimed) {
    const Company company;
    EXPECT_EQ(company.host, "");
    EXPECT_EQ(company.name, "");
    // Chat needs an absent value rather than 0 for "not primed", because 0 is a cursor a reply can
    // really give.
    EXPECT_FALSE(company.chatAfter);
    EXPECT_EQ(company.mailAfter, 0);
    EXPECT_TRUE(company.mailWait.empty());
    EXPECT_TRUE(company.told.empty());
    EXPECT_FALSE(company.websiteSeen);
    EXPECT_EQ(company.badge(), 0);
}

// The values are given by position, so reordering the fields would put them in the wrong members.
// The badge is chat 2 + mail 3 + website 0 = 5.
TEST(CompanyRecord, MemberwiseInitialiserTakesTheFieldsInOrder) {
    const Company company{"acme", "Acme", 4, 9, {1, 2}, {"k"}, SeenIds{"w"}, 2, 3, 0};
    EXPECT_EQ(company.host, "acme");
    EXPECT_EQ(company.name, "Acme");
    EXPECT_EQ(company.chatAfter, 4);
    EXPECT_EQ(company.mailAfter, 9);
    EXPECT_EQ(company.mailWait, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(company.told.ids(), std::set<std::string>{"k"});
    EXPECT_EQ(company.websiteSeen.value().ids(), std::set<std::string>{"w"});
    EXPECT_EQ(company.badge(), 5);
}

TEST(CompanyRecord, ANewRecordIsNotPrimedYet) {
    const Company fresh;
    EXPECT_EQ(fresh.mailAfter, 0) << "0 marks mail as not primed";
    EXPECT_FALSE(fresh.chatAfter) << "no chat cursor marks chat as not primed";
    EXPECT_FALSE(fresh.websiteSeen) << "no seen set marks website chats as not primed";
    EXPECT_TRUE(fresh.told.empty());
    EXPECT_EQ(fresh.badge(), 0);
}

// Adding these counts plainly would overflow a signed 64-bit integer, which is undefined
// behaviour, so the sum stops at the maximum.
TEST(CompanyRecord, BadgeOfHugeCountsStopsAtTheTop) {
    constexpr auto top = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ((Company{.host = "a", .chatBadge = top, .mailBadge = top, .websiteBadge = 1}).badge(), top);
}

}  // namespace
}  // namespace brindlow
