/*
 * Checks which requests a tick sends and how the poller moves between its two modes: one notices
 * request for all companies, or separate mail, chat and website checks for a single site. The page
 * shown at the tick decides, unless a 404 on notices has paused the multi-company mode. Changing
 * mode or site resets counts and cursors and raises a generation number. A reply that was asked
 * for under an older generation is stale: it clears its flag and changes nothing else.
 */
#include "PollingHarness.h"

namespace brindlow::test {
namespace {

// These carry no query, so they also serve as prefixes for answer, which matches the start of an
// address.
const std::string acmeMail = "https://acme.example.net/api/new-mail";
const std::string acmeChat = "https://acme.example.net/a/chat/api/news";
const std::string acmeWebsite = "https://acme.example.net/a/customers/api/news";

class PollLoop : public PollingTest {
protected:
    // Pauses multi-company mode as the server does, with a notices 404, and starts the record of
    // requests afresh; the next tick leaves multi-company mode.
    void pauseAcross() {
        show("https://acme.example.net/mail/");
        tick();
        answer(notices, status(404));
        ASSERT_TRUE(poller->acrossState().acrossOff);
        // With the record empty, sent()[0] is the first request after the pause began.
        sim.http.requests.clear();
    }
    // The order matters, as the summary is requested only once the website news is answered. This
    // fits only a pass that fetches the summary, such as the first one for a site; in others the
    // last answer fails.
    void answerAll(const std::string& site) {
        answer(site + "api/new-mail", ok("{}"));
        answer(site + "a/chat/api/news", ok("{}"));
        answer(site + "a/customers/api/news", ok("{}"));
        answer(site + "a/customers/api/summary", ok("{}"));
    }
};

TEST_F(PollLoop, NoPageLoadedPollsTheHomeSiteInOrder) {
    show("");
    tick();
    EXPECT_FALSE(poller->usingAcross());
    EXPECT_EQ(sent(), (std::vector<std::string>{home + "api/new-mail?after=0&wait=", home + "a/chat/api/news",
                                                home + "a/customers/api/news"}));
}

TEST_F(PollLoop, CompanyPageSwitchesToMultiCompanyWithFullReset) {
    tick();
    answer(home + "api/new-mail", ok(R"({"count": 3})"));
    ASSERT_EQ(sim.app.badge, 3);
    sim.http.requests.clear();
    show("https://acme.example.net/mail/");
    tick();
    EXPECT_TRUE(poller->usingAcross());
    // Entering the mode raises both generations, so replies still under way for the home site no
    // longer count.
    EXPECT_EQ(poller->singleSite().pollGeneration, 1);
    EXPECT_EQ(poller->acrossState().acrossGeneration, 1);
    EXPECT_EQ(poller->singleSite().mailCount, 0);
    EXPECT_TRUE(poller->acrossState().across.empty());
    EXPECT_EQ(sim.app.badge, 0);
    EXPECT_EQ(sent(), std::vector<std::string>{notices});
}

TEST_F(PollLoop, LeavingTheDomainSwitchesBackWithReset) {
    show("https://acme.example.net/mail/");
    tick();
    answer(notices, ok(R"({"companies": [{"id": "c1", "host": "acme", "state": "ok", "mail": {"state": "ok", "count": 2}}]})"));
    EXPECT_EQ(sim.app.badge, 2);
    show("https://elsewhere.example.com/");
    tick();
    EXPECT_FALSE(poller->usingAcross());
    EXPECT_TRUE(poller->acrossState().across.empty());
    // One step for entering the mode and one for leaving it.
    EXPECT_EQ(poller->acrossState().acrossGeneration, 2);
    EXPECT_EQ(sim.app.badge, 0);
    EXPECT_EQ(sent().back(), home + "a/customers/api/news");
}

TEST_F(PollLoop, PausedMultiCompanyPollsThePageCompanyUntilThePauseEnds) {
    pauseAcross();
    show("https://acme.example.net/chat/");
    tick();
    EXPECT_FALSE(poller->usingAcross());
    EXPECT_EQ(sent()[0], acmeMail + "?after=0&wait=");
    EXPECT_EQ(poller->singleSite().polling.absoluteString(), "https://acme.example.net/");
    answer(acmeMail, ok(R"({"count": 4})"));
    EXPECT_EQ(sim.app.badge, 4);

    // 599 and then 1 more second pin the edge: the pause still holds at 599 and is over at exactly
    // 600.
    advance(599);
    tick();  // the pause lasts ten minutes
    EXPECT_FALSE(poller->usingAcross());
    advance(1);
    tick();
    EXPECT_TRUE(poller->usingAcross());
    EXPECT_EQ(poller->singleSite().mailCount, 0);
    EXPECT_EQ(sim.app.badge, 0);
    EXPECT_EQ(sent().back(), notices);
}

TEST_F(PollLoop, AnotherCompanyResetsTheContextAndTheOldReplyIsStale) {
    pauseAcross();
    show("https://acme.example.net/");
    tick();
    answer(acmeMail, ok(R"({"count": 2, "next": 5})"));
    answer(acmeWebsite, ok("{}"));
    answer("https://acme.example.net/a/customers/api/summary", ok(R"({"badge": 1})"));
    ASSERT_EQ(poller->singleSite().after, 5);

    // The chat check for acme is left unanswered on purpose, so that its reply arrives after the
    // reset.
    show("https://beta.example.net/");
    tick();  // the mail check finds the new base
    EXPECT_EQ(poller->singleSite().polling.absoluteString(), "https://beta.example.net/");
    EXPECT_EQ(poller->singleSite().after, 0);
    EXPECT_EQ(poller->singleSite().mailCount, 0);
    EXPECT_EQ(poller->singleSite().websiteCount, 0);
    EXPECT_EQ(sim.app.badge, 0);
    const std::int64_t generation = poller->singleSite().pollGeneration;

    // Taken as current, this 401 would sign the new company out and raise the generation again.
    answer(acmeChat, status(401));  // from acme, started before the reset
    EXPECT_FALSE(poller->singleSite().checkingChat);
    EXPECT_EQ(poller->singleSite().pollGeneration, generation);
    answer("https://beta.example.net/api/new-mail", ok(R"({"count": 3})"));
    EXPECT_EQ(sim.app.badge, 3);
}

TEST_F(PollLoop, BareDomainKeepsTheLastCompanyPolled) {
    pauseAcross();
    show("https://example.net/");
    tick();
    EXPECT_EQ(sent()[0], home + "api/new-mail?after=0&wait=");  // right after launch: the home site
    answerAll(home);

    show("https://acme.example.net/");
    tick();
    answerAll("https://acme.example.net/");
    // The first part of this path is not taken for a company, so polling stays with acme and
    // nothing is reset.
    show("https://example.net/door/login");
    const std::int64_t generation = poller->singleSite().pollGeneration;
    tick();
    EXPECT_EQ(sent().back(), acmeWebsite);
    EXPECT_EQ(poller->singleSite().pollGeneration, generation);
}

// The mail check stays unanswered, so the second tick leaves it out. Cutting the list at `before`
// leaves just the requests of that tick.
TEST_F(PollLoop, OutstandingKindIsSkippedAndTheOthersRun) {
    tick();
    answer(home + "a/chat/api/news", ok("{}"));
    answer(home + "a/customers/api/news", ok("{}"));
    answer(home + "a/customers/api/summary", ok("{}"));
    const std::size_t before = sent().size();
    tick();
    const auto urls = sent();
    EXPECT_EQ(std::vector<std::string>(urls.begin() + static_cast<std::ptrdiff_t>(before), urls.end()),
              (std::vector<std::string>{home + "a/chat/api/news", home + "a/customers/api/news"}));
}

TEST_F(PollLoop, StaleMultiCompanyReplyOnlyClearsItsFlag) {
    show("https://acme.example.net/");
    tick();
    // Leaving and coming back puts the open notices request in an earlier stay in the mode, which
    // makes its reply stale.
    show("https://elsewhere.example.com/");
    tick();
    show("https://acme.example.net/");
    tick();  // the first notices request is still out, so nothing is sent
    // The last address is still one from the single-site pass, which proves that the tick sent
    // nothing.
    EXPECT_EQ(sent().back(), home + "a/customers/api/news");
    answer(notices, ok(R"({"companies": [{"id": "c1", "host": "acme", "state": "ok"}]})"));
    EXPECT_TRUE(poller->acrossState().across.empty());
    EXPECT_FALSE(poller->acrossState().checkingAcross);
    // With the flag cleared by the stale reply, this tick can ask again.
    tick();
    EXPECT_EQ(sent().back(), notices);
}

}  // namespace
}  // namespace brindlow::test
