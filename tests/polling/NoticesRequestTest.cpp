#include <gtest/gtest.h>

#include <numeric>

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

}  // namespace
}  // namespace brindlow
