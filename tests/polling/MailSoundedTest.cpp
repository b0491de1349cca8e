/*
 * Checks the list of mails that pages report as already sounded, kept per host with an age and a
 * size limit, and the script that tells the page about sounds played here.
 */
#include "PollingHarness.h"
#include "base/Json.h"

namespace brindlow::test {
namespace {

using MailSounded = PollingTest;

std::vector<std::int64_t> heardIds(const Poller& app, const std::string& host) {
    std::vector<std::int64_t> ids;
    // at() throws for a host with no entry, so call this only after a report for that host.
    for (const auto& pair : app.heard().at(host)) ids.push_back(pair.id);
    return ids;
}

MailItem withId(std::int64_t id) {
    MailItem item;
    item.id = id;
    return item;
}

// The limit counts values, not ids: "x", 1.5, 2.0 and 3 to 49 make up the 50. "x" and 1.5 are then
// dropped and 2.0 passes as 2, which leaves 48 ids.
TEST_F(MailSounded, OnlyTheFirst50ValuesOfAReportCountAndOnlyIntegers) {
    // As a page's message body arrives: parsed from its JSON text.
    auto values = *json::parse(R"(["x", 1.5, 2.0])");
    for (int id = 3; id <= 80; ++id) values.push_back(id);
    poller->heardMail("h", values);
    const auto ids = heardIds(*poller, "h");
    ASSERT_EQ(ids.size(), 48u);
    EXPECT_EQ(ids.front(), 2);
    EXPECT_EQ(ids.back(), 49);
}

TEST_F(MailSounded, AHostKeepsItsNewest200) {
    for (int batch = 0; batch < 4; ++batch) {
        auto values = nlohmann::json::array();
        for (int id = 1; id <= 50; ++id) values.push_back(batch * 50 + id);
        poller->heardMail("h", values);
    }
    // Four batches of 50 fill the list to 200, so these ten push out the oldest ten, ids 1 to 10.
    poller->heardMail("h", nlohmann::json::array({201, 202, 203, 204, 205, 206, 207, 208, 209, 210}));
    const auto ids = heardIds(*poller, "h");
    ASSERT_EQ(ids.size(), 200u);
    EXPECT_EQ(ids.front(), 11);
    EXPECT_EQ(ids.back(), 210);
}

TEST_F(MailSounded, OldReportsFallOutWhenTheHostIsNextUpdated) {
    poller->heardMail("h", nlohmann::json::array({1}));
    advance(30);
    poller->heardMail("h", nlohmann::json::array({2}));
    // Id 1 is now 70 seconds old and id 2 is 40, so only the first is past the minute. The empty
    // report that follows adds nothing but still clears out old entries.
    advance(40);
    poller->heardMail("h", nlohmann::json::object());  // not a list: counts as empty
    EXPECT_EQ(heardIds(*poller, "h"), std::vector<std::int64_t>{2});
    EXPECT_FALSE(poller->wasHeard("h", withId(1)));
    EXPECT_TRUE(poller->wasHeard("h", withId(2)));
    EXPECT_FALSE(poller->wasHeard("other", withId(2)));
    EXPECT_FALSE(poller->wasHeard("h", MailItem{}));
}

TEST_F(MailSounded, TellingThePageSendsAtMost50IdsAndNothingWhenEmpty) {
    poller->soundedHere("acme", {});
    EXPECT_TRUE(scripts().empty());
    std::vector<std::int64_t> ids;
    std::string expected;
    for (std::int64_t id = 1; id <= 60; ++id) {
        ids.push_back(id);
        if (id <= 50) expected += (expected.empty() ? "" : ",") + std::to_string(id);
    }
    poller->soundedHere("acme", ids);
    EXPECT_EQ(scripts(), std::vector<std::string>{"window.brindlowMailSounded?.(...[\"acme\",[" + expected + "]])"});
}

}  // namespace
}  // namespace brindlow::test
