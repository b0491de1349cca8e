/*
 * Drives the poller's notify and reads back what was posted and which scripts ran in the page,
 * then checks willPresent and the badge. Much of it turns on one question, answered by showingOwn:
 * is the user already looking at this company, with the application active, the window visible and
 * the page belonging to it? If so, the notification is not shown and the page is told nothing. The
 * badge tests go through whole polling passes instead, since the counts come from the replies.
 */
#include "PollingHarness.h"

namespace brindlow::test {
namespace {

class Notify : public PollingTest {
protected:
    // Multi-company mode whose last notices reply had this "label".
    void labelled(bool label) {
        // The company page makes the tick ask for notices rather than poll a single site, and the
        // label is taken from that reply.
        show("https://acme.example.net/mail/");
        tick();
        answer(notices, ok(std::string(R"({"companies": [], "label": )") + (label ? "true" : "false") + "}"));
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_EQ(poller->acrossState().acrossLabel, label);
    }
};

Company named(const std::string& host, const std::string& name) {
    Company company;
    company.host = host;
    company.name = name;
    return company;
}

struct LabelCase {
    const char* name;
    bool label;
    const char* companyName;
    const char* subtitle;
    const char* shown;
};

// The middle dot joins the name and the subtitle only when both are there, so neither alone leaves
// a dangling separator.
TEST_F(Notify, SubtitleCarriesTheCompanyNameWhenLabelled) {
    const LabelCase cases[] = {
        {"LabelledWithSubtitle", true, "North", "Re: offer", "North \u00b7 Re: offer"},
        {"LabelledWithoutSubtitle", true, "North", "", "North"},
        {"LabelledWithoutName", true, "", "Re: offer", "Re: offer"},
        {"NotLabelled", false, "North", "Re: offer", "Re: offer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        labelled(c.label);
        poller->notify("t", "T", c.subtitle, "B", named("north", c.companyName), "/p", true, {});
        EXPECT_EQ(posted().back().subtitle, c.shown);
    }
}

TEST_F(Notify, ThreadIsTheIdentifierAndClicksLeadToTheCompanyPage) {
    // The false asks for a notification that is not quiet, so it has a sound and the page is told
    // the ids in the last argument.
    poller->notify("c1:t1", "Title", "Sub", "Body", named("acme", "Acme"), "/chat/9", false, {4});
    ASSERT_EQ(posted().size(), 1u);
    const NotificationRequest& note = posted()[0];
    EXPECT_EQ(note.identifier, "c1:t1");
    EXPECT_EQ(note.threadIdentifier, "c1:t1");
    EXPECT_EQ(note.title, "Title");
    EXPECT_EQ(note.body, "Body");
    EXPECT_TRUE(note.sound);
    EXPECT_EQ(note.userInfo, (UserInfo{{"host", "acme"}, {"path", "/chat/9"}}));
    // The script spreads a JSON array into the arguments, the host first and the id list second.
    // The ?. turns the call into nothing on a page that does not define the function.
    EXPECT_EQ(scripts(), std::vector<std::string>{R"(window.brindlowMailSounded?.(...["acme",[4]]))"});
}

TEST_F(Notify, QuietPostsWithoutSoundAndTellsThePageNothing) {
    poller->notify("t", "T", "", "", named("acme", ""), "/p", true, {4});
    EXPECT_FALSE(posted().back().sound);
    EXPECT_TRUE(scripts().empty());
}

TEST_F(Notify, CompanyShownInTheFrontWindowIsNeitherPostedNorReported) {
    lookAt(true);
    show("https://acme.example.net/mail/");
    poller->notify("t", "T", "", "", named("acme", ""), "/p", false, {4});
    EXPECT_TRUE(posted().empty());
    EXPECT_TRUE(scripts().empty());
    // The window is still in front with acme's page, so this one shows that the silence holds for
    // the shown company alone.
    poller->notify("u", "T", "", "", named("beta", ""), "/p", false, {5});
    ASSERT_EQ(posted().size(), 1u);
    EXPECT_TRUE(posted()[0].sound);
    EXPECT_EQ(scripts(), std::vector<std::string>{R"(window.brindlowMailSounded?.(...["beta",[5]]))"});
}

// Without a company the page does not matter: an active application with a visible window is
// enough. With one, the page must be that company's, named either by the host or by the first part
// of the path on the bare domain.
struct ShowingCase {
    const char* name;
    const char* page;
    std::optional<std::string> company;
    bool active;
    bool visible;
    bool showing;
};

TEST_F(Notify, ShowingOwn) {
    const ShowingCase cases[] = {
        {"InactiveNeverShows", "https://acme.example.net/", std::nullopt, false, true, false},
        {"HiddenWindowNeverShows", "https://acme.example.net/", "acme", true, false, false},
        {"FrontWithoutCompany", "https://elsewhere.example.com/", std::nullopt, true, true, true},
        {"SameCompanyHost", "https://acme.example.net/chat/", "acme", true, true, true},
        {"SameCompanyOnBareDomain", "https://example.net/acme/mail", "acme", true, true, true},
        {"OtherCompany", "https://acme.example.net/", "beta", true, true, false},
        {"PageOfNoCompany", "https://app.example.com/", "acme", true, true, false},
        {"NothingLoaded", "", "acme", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.app.active = c.active;
        window->visible = c.visible;
        show(c.page);
        EXPECT_EQ(poller->showingOwn(c.company), c.showing);
    }
}

struct PresentCase {
    const char* name;
    UserInfo userInfo;
    std::uint32_t shown;
};

TEST_F(Notify, PresentationWhileFrontmost) {
    lookAt(true);
    show("https://acme.example.net/");
    using namespace Presentation;
    // The update row is presented although its host is the company shown, so the update mark
    // outweighs the host. The row with only a hash has no company, so the front window alone keeps
    // it back.
    const PresentCase cases[] = {
        {"UpdateWithoutSound", {{"update", "1"}, {"host", "acme"}}, banner | list},
        {"ShownCompanyNotPresented", {{"host", "acme"}, {"path", "/"}}, 0},
        {"OtherCompanyWithSound", {{"host", "beta"}, {"path", "/"}}, banner | list | sound},
        {"SingleSiteNotPresented", {{"hash", "#/todo"}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NotificationRequest request;
        request.userInfo = c.userInfo;
        EXPECT_EQ(poller->willPresent(request), c.shown);
    }
}

TEST_F(Notify, ThePollerDecidesThePresentationWhileFrontmost) {
    show("https://acme.example.net/mail/");
    poller->notify("t", "T", "", "", named("acme", ""), "/p", false, {});
    ASSERT_EQ(posted().size(), 1U) << "in the background everything shows";

    // From here the same call is held back. The request still reaches the notification center,
    // where it ends up among the suppressed ones instead of the added ones.
    lookAt(true);
    poller->notify("u", "T", "", "", named("acme", ""), "/p", false, {});
    EXPECT_EQ(posted().size(), 1U);
    ASSERT_EQ(sim.notifications.suppressed.size(), 1U);
    EXPECT_EQ(sim.notifications.suppressed[0].identifier, "u");
}

struct BadgeCase {
    const char* name;
    std::int64_t mail, chat, website;
    std::int64_t badge;
};

class SingleSiteBadge : public PollingTest, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(SingleSiteBadge, SumsTheThreeCounts) {
    const BadgeCase& c = GetParam();
    tick();
    answer(home + "api/new-mail", ok(R"({"count": )" + std::to_string(c.mail) + "}"));
    answer(home + "a/chat/api/news", ok(R"({"badge": )" + std::to_string(c.chat) + "}"));
    // The summary request goes out only after this reply. The website count is the badge of the
    // summary.
    answer(home + "a/customers/api/news", ok("{}"));
    answer(home + "a/customers/api/summary", ok(R"({"badge": )" + std::to_string(c.website) + "}"));
    EXPECT_EQ(sim.app.badge, c.badge);
}

// In the last row the plain sum would overflow a signed 64-bit integer, so the badge has to stop
// at INT64_MAX.
INSTANTIATE_TEST_SUITE_P(Notify, SingleSiteBadge,
                         ::testing::Values(BadgeCase{"Sum", 3, 0, 2, 5}, BadgeCase{"AllZeroClears", 0, 0, 0, 0},
                                           BadgeCase{"HugeCountsStayAtTheTop", INT64_MAX, INT64_MAX, 1, INT64_MAX}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(Notify, MultiCompanyBadgeSumsTheRecordsOnly) {
    tick();
    answer(home + "api/new-mail", ok(R"({"count": 9})"));
    ASSERT_EQ(sim.app.badge, 9);
    show("https://acme.example.net/mail/");
    tick();
    answer(notices, ok(R"({"companies": [
        {"id": "a", "host": "acme", "state": "ok", "chat": {"state": "ok", "badge": 1}},
        {"id": "b", "host": "beta", "state": "ok", "mail": {"state": "ok", "count": 3}, "website": {"state": "ok", "badge": 1}}]})"));
    // The records give 1 + 3 + 1 = 5. The 9 counted for the single site is gone, because switching
    // modes resets its counts.
    EXPECT_EQ(sim.app.badge, 5);
}

}  // namespace
}  // namespace brindlow::test
