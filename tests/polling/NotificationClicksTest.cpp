#include "PollingHarness.h"
#include "web/RoutingScript.h"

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

struct ClickCase {
    const char* name;
    UserInfo userInfo;
    std::optional<std::string> load;    // the page the main web view loads
    std::optional<std::string> routed;  // or the place the page is asked to route to
};

TEST_F(NotificationClicks, ClickLeadsToThePlaceOfTheNotification) {
    const ClickCase cases[] = {
        {"CompanyMailOpensOnThatCompanysSite", {{"host", "acme"}, {"path", "/mail/#/c/9"}},
         "https://example.net/acme/mail/#/c/9", std::nullopt},
        {"InvalidCompanyLoadsNothing", {{"host", "ab"}, {"path", "/chat/"}}, std::nullopt, std::nullopt},
        {"ChatPathRoutesThePage", {{"path", "/chat/"}}, std::nullopt, "/chat/"},
        {"MailSummaryGoesToTodo", {{"hash", "#/todo"}}, std::nullopt, "/mail/#/todo"},
        {"PathWithoutSlashGoesHome", {{"path", "chat/"}}, std::nullopt, "/mail/#/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show(home + "mail/");
        view->loads.clear();
        view->scripts.clear();
        window->visible = false;
        sim.notifications.click(c.userInfo);
        sim.loop.runPosted();
        EXPECT_TRUE(window->visible);
        ASSERT_EQ(view->loads.size(), c.load ? 1u : 0u);
        if (c.load) {
            EXPECT_EQ(view->loads[0].url.absoluteString(), *c.load);
        }
        ASSERT_EQ(view->scripts.size(), c.routed ? 1u : 0u);
        if (c.routed) {
            EXPECT_EQ(view->scripts[0], routingScript(*c.routed));
        }
    }
}

}  // namespace
}  // namespace brindlow::test
