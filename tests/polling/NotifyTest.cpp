#include "PollingHarness.h"

namespace brindlow::test {
namespace {

using Notify = PollingTest;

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

TEST_F(Notify, SubtitleCarriesTheCompanyNameWhenLabelled) {
    const LabelCase cases[] = {
        {"LabelledWithSubtitle", true, "North", "Re: offer", "North \u00b7 Re: offer"},
        {"LabelledWithoutSubtitle", true, "North", "", "North"},
        {"LabelledWithoutName", true, "", "Re: offer", "Re: offer"},
        {"NotLabelled", false, "North", "Re: offer", "Re: offer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        poller->acrossLabel = c.label;
        poller->notify("t", "T", c.subtitle, "B", named("north", c.companyName), "/p", true, {});
        EXPECT_EQ(posted().back().subtitle, c.shown);
    }
}

TEST_F(Notify, ThreadIsTheIdentifierAndClicksLeadToTheCompanyPage) {
    poller->notify("c1:t1", "Title", "Sub", "Body", named("acme", "Acme"), "/chat/9", false, {4});
    ASSERT_EQ(posted().size(), 1u);
    const NotificationRequest& note = posted()[0];
    EXPECT_EQ(note.identifier, "c1:t1");
    EXPECT_EQ(note.threadIdentifier, "c1:t1");
    EXPECT_EQ(note.title, "Title");
    EXPECT_EQ(note.body, "Body");
    EXPECT_TRUE(note.sound);
    EXPECT_EQ(note.userInfo, (UserInfo{{"host", "acme"}, {"path", "/chat/9"}}));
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
    poller->notify("u", "T", "", "", named("beta", ""), "/p", false, {5});
    ASSERT_EQ(posted().size(), 1u);
    EXPECT_TRUE(posted()[0].sound);
    EXPECT_EQ(scripts(), std::vector<std::string>{R"(window.brindlowMailSounded?.(...["beta",[5]]))"});
}

struct ShowingCase {
    const char* name;
    bool active;
    bool visible;
    const char* page;
    std::optional<std::string> company;
    bool showing;
};

TEST_F(Notify, ShowingOwn) {
    const ShowingCase cases[] = {
        {"InactiveNeverShows", false, true, "https://acme.example.net/", std::nullopt, false},
        {"HiddenWindowNeverShows", true, false, "https://acme.example.net/", "acme", false},
        {"FrontWithoutCompany", true, true, "https://elsewhere.example.com/", std::nullopt, true},
        {"SameCompanyHost", true, true, "https://acme.example.net/chat/", "acme", true},
        {"SameCompanyOnBareDomain", true, true, "https://example.net/acme/mail", "acme", true},
        {"OtherCompany", true, true, "https://acme.example.net/", "beta", false},
        {"PageOfNoCompany", true, true, "https://app.example.com/", "acme", false},
        {"NothingLoaded", true, true, "", "acme", false},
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

TEST_F(Notify, SingleSiteBadgeSumsTheThreeCounts) {
    const BadgeCase cases[] = {
        {"Sum", 3, 0, 2, 5},
        {"AllZeroClears", 0, 0, 0, 0},
        {"HugeCountsStayAtTheTop", INT64_MAX, INT64_MAX, 1, INT64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        poller->mailCount = c.mail;
        poller->chatCount = c.chat;
        poller->websiteCount = c.website;
        poller->updateBadge();
        EXPECT_EQ(sim.app.badge, c.badge);
    }
}

TEST_F(Notify, MultiCompanyBadgeSumsTheRecordsOnly) {
    poller->usingAcross = true;
    poller->mailCount = 9;
    Company one;
    one.chatBadge = 1;
    Company two;
    two.mailBadge = 3;
    two.websiteBadge = 1;
    poller->across = {{"a", one}, {"b", two}};
    poller->updateBadge();
    EXPECT_EQ(sim.app.badge, 5);
}

}  // namespace
}  // namespace brindlow::test
