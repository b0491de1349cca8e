/*
 * Checks the JSON text that noticesBody builds from a table of company records keyed by id. The
 * tests parse the text back and compare JSON values, so spacing and the order of members do not
 * matter. They cover which cursors are written, the cut of the wait list, ids that need escaping,
 * and the ends of the 64-bit range.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <numeric>
#include <string>

#include <nlohmann/json.hpp>

#include "polling/NoticesRequest.h"

namespace brindlow {
namespace {

struct BodyCase {
    const char* name;
    Company company;
    nlohmann::json member;
};

TEST(NoticesBody, EmptyTableSendsEmptyAfter) {
    EXPECT_EQ(nlohmann::json::parse(noticesBody({})), nlohmann::json::parse(R"({"after": {}})"));
}

TEST(NoticesBody, MemberCarriesTheCursorsThatAreSet) {
    Company primed;
    primed.chatAfter = 40;
    primed.mailAfter = 12;
    primed.mailWait = {7, 3};
    // A chat cursor of 0 is not the same as one that was never set: this record writes "chat": 0,
    // while a fresh one writes no chat member.
    Company chatAtZero;
    chatAtZero.chatAfter = 0;
    const BodyCase cases[] = {
        {"FreshRecordIsEmptyObject", Company{}, nlohmann::json::object()},
        {"ChatZeroIsSent", chatAtZero, {{"chat", 0}}},
        {"AllThree", primed, {{"chat", 40}, {"mail", 12}, {"wait", {7, 3}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto body = nlohmann::json::parse(noticesBody({{"c1", c.company}}));
        EXPECT_EQ(body, (nlohmann::json{{"after", {{"c1", c.member}}}}));
    }
}

TEST(NoticesBody, WaitSendsOnlyItsLast200) {
    for (const std::int64_t size : {200, 250}) {
        SCOPED_TRACE(size);
        Company company;
        company.mailWait.resize(static_cast<std::size_t>(size));
        // The ids run from 1 to size, so with 250 the kept ones are 51 to 250 and the front is 250
        // - 199 = 51. With 200 nothing is cut and the front is 1.
        std::iota(company.mailWait.begin(), company.mailWait.end(), 1);
        const auto wait = nlohmann::json::parse(noticesBody({{"c1", company}}))["after"]["c1"]["wait"];
        ASSERT_EQ(wait.size(), 200u);
        EXPECT_EQ(wait.front(), size - 199);
        EXPECT_EQ(wait.back(), size);
    }
}

TEST(NoticesBody, OneMemberPerRecord) {
    const auto body = nlohmann::json::parse(noticesBody({{"a", Company{}}, {"b", Company{}}}));
    EXPECT_EQ(body["after"].size(), 2u);
}

TEST(NoticesBody, AnyCompanyIdIsWrittenAsValidJson) {
    // key differs from id in one row: the lone byte 0xff is not valid UTF-8 and comes back as
    // U+FFFD, the bytes ef bf bd.
    struct IdCase {
        const char* name;
        std::string id;
        std::string key;  // the member name the server reads
    };
    const IdCase cases[] = {
        {"Plain", "c-1.x_Y", "c-1.x_Y"},
        {"QuoteAndBackslash", "a\"b\\c", "a\"b\\c"},
        {"ControlCharacters", "a\n\x01\t", "a\n\x01\t"},
        {"NonAscii", "caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
        {"InvalidUtf8IsReplaced", "a\xff" "b", "a\xef\xbf\xbd" "b"},
        {"Empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Company company;
        company.mailAfter = 3;
        // The record "z" shows that an awkward id does not spoil the member beside it.
        const auto body = nlohmann::json::parse(noticesBody({{c.id, company}, {"z", Company{}}}));
        EXPECT_EQ(body, (nlohmann::json{{"after", {{c.key, {{"mail", 3}}}, {"z", nlohmann::json::object()}}}}));
    }
}

// A detour through double would round the maximum, 9223372036854775807, up by one.
TEST(NoticesBody, NumbersKeepTheirFullRange) {
    Company company;
    company.chatAfter = std::numeric_limits<std::int64_t>::min();
    company.mailAfter = std::numeric_limits<std::int64_t>::max();
    company.mailWait = {-1, 0};
    const auto body = nlohmann::json::parse(noticesBody({{"c1", company}}));
    EXPECT_EQ(body["after"]["c1"],
              (nlohmann::json{{"chat", std::numeric_limits<std::int64_t>::min()},
                              {"mail", std::numeric_limits<std::int64_t>::max()},
                              {"wait", {-1, 0}}}));
}

}  // namespace
}  // namespace brindlow
