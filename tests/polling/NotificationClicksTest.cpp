/*
 * Simulates clicks on notifications and checks where they lead and when. The click is answered at
 * once, while its action waits for the posted work of the main loop.
 */
#include "PollingHarness.h"

namespace brindlow::test {
namespace {

using NotificationClicks = PollingTest;

TEST_F(NotificationClicks, CompletionComesBeforeTheActionRuns) {
    auto clicked = sim.notifications.click({{"update", "1"}});
    EXPECT_TRUE(clicked->answered);
    EXPECT_TRUE(sim.opener.opened.empty());
    sim.loop.runPosted();
    ASSERT_EQ(sim.opener.opened.size(), 1u);
    EXPECT_EQ(sim.opener.opened[0].absoluteString(), "https://www.example.org/download/Brindlow.dmg");
}

// leadsTo is the text that RecordingPollerShell records: "go" with a hash, or "open" with a path
// and, if given, the company.
struct ClickCase {
    const char* name;
    UserInfo userInfo;
    std::string leadsTo;
};

// A host with a path wins over a hash, a path alone must start with a slash, and with nothing
// usable the click goes to "#/".
TEST_F(NotificationClicks, ClickLeadsToThePlaceOfTheNotification) {
    const ClickCase cases[] = {
        {"CompanyMailOnThatCompanysSite", {{"host", "acme"}, {"path", "/mail/#/c/9"}}, "open /mail/#/c/9 in acme"},
        {"CompanyWinsOverHash", {{"host", "acme"}, {"path", "/chat/"}, {"hash", "#/todo"}}, "open /chat/ in acme"},
        {"ChatPathOfTheWebApp", {{"path", "/chat/"}}, "open /chat/"},
        {"MailSummaryGoesToTodo", {{"hash", "#/todo"}}, "go #/todo"},
        {"PathWithoutSlashGoesHome", {{"path", "chat/"}}, "go #/"},
        {"NothingGoesHome", {}, "go #/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell->clicks.clear();
        sim.notifications.click(c.userInfo);
        EXPECT_TRUE(shell->clicks.empty()) << "the action runs later, on the main queue";
        sim.loop.runPosted();
        EXPECT_EQ(shell->clicks, std::vector<std::string>{c.leadsTo});
    }
}

}  // namespace
}  // namespace brindlow::test
