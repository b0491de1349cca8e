/*
 * Checks the single-site mode request by request: mail, chat, website news and the website
 * summary. A tick starts the first three, skipping a kind whose last request is still open, and
 * the reply to the website news may start the summary. Many tests use this and leave some checks
 * unanswered, so that the next tick sends only the kind under test. Replies feed the counts,
 * cursors and badge; a 401 on mail, chat or website news signs out, which resets all of them and
 * makes replies still under way stale.
 */
#include <algorithm>

#include "PollingHarness.h"

#include <functional>
#include <optional>

namespace brindlow::test {
namespace {

const std::string mail = home + "api/new-mail";
const std::string chat = home + "a/chat/api/news";
const std::string website = home + "a/customers/api/news";
const std::string summary = home + "a/customers/api/summary";

class SingleSiteChecks : public PollingTest {
protected:
    // Takes the counts from the replies of one pass, then starts the next: the mail and chat checks
    // are out again, their counts those of the given bodies.
    void countsThen(const std::string& mailBody, const std::string& chatBody) {
        tick();
        answer(mail, ok(mailBody));
        answer(chat, ok(chatBody));
        answer(website, ok("{}"));
        // Not every pass fetches the summary, so this calls the simulated client directly; the
        // answer helper would fail when no request waits.
        sim.http.answer(ok("{}"), summary);
        sim.loop.runPosted();
        tick();
    }
};

TEST_F(SingleSiteChecks, RequestCarriesTheSiteCookiesAndFollowsNoRedirect) {
    // The first cookie fits both requests below. The second belongs to another domain, and the
    // third has the path /api, which covers /api/new-mail but not /a/chat/api/news.
    sim.cookies.cookies = {Cookie{"a", "1", ".example.com", "/", true, std::nullopt},
                           Cookie{"other", "x", "elsewhere.example.org", "/", false, std::nullopt},
                           Cookie{"b", "2", "app.example.com", "/api", false, std::nullopt}};
    tick();
    const HttpRequest& request = sim.http.requests.at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.timeout, 60);
    // A redirect therefore arrives as a plain 302 reply, which counts as a failed one.
    EXPECT_FALSE(request.followsRedirects);
    EXPECT_EQ(request.headers, (HeaderFields{{"Cookie", "a=1; b=2"}}));
    EXPECT_EQ(sim.http.requests.at(1).headers, (HeaderFields{{"Cookie", "a=1"}}));
}

// The steps share one cookie store and run in order, each building on what the earlier ones left
// there.
struct CookieStep {
    const char* name;
    std::function<void(std::vector<Cookie>&, Instant now)> change;  // between the last tick and this one
    std::optional<std::string> header;  // the Cookie header of this tick's mail check
};

TEST_F(SingleSiteChecks, EachCheckCarriesTheCookiesOfItsOwnTick) {
    const auto cookie = [](const char* name, const char* value, std::optional<Instant> expiry = std::nullopt) {
        return Cookie{name, value, "app.example.com", "/", true, expiry};
    };
    const CookieStep steps[] = {
        {"no cookie yet", [](auto&, Instant) {}, std::nullopt},
        {"the page sets one", [&](auto& jar, Instant) { jar.push_back(cookie("a", "1")); }, "a=1"},
        {"nothing changes", [](auto&, Instant) {}, "a=1"},
        {"the page changes its value", [](auto& jar, Instant) { jar.at(0).value = "2"; }, "a=2"},
        {"the page sets one expiring at the tick after this",
         [&](auto& jar, Instant now) { jar.push_back(cookie("b", "3", now + 10)); },
         "a=2; b=3"},
        {"it expires exactly at this tick", [](auto&, Instant) {}, "a=2"},
        {"the page deletes a; the expired b is still in the store", [](auto& jar, Instant) { jar.erase(jar.begin()); }, std::nullopt},
    };
    for (const CookieStep& step : steps) {
        SCOPED_TRACE(step.name);
        // The change gets the time before the clock moves. A cookie set at time t to expire at t +
        // 10 is sent by the tick at t + 5 and left out by the next one, at exactly t + 10.
        step.change(sim.cookies.cookies, sim.loop.now());
        advance(5);
        const std::size_t before = sim.http.requests.size();
        // The mail check is the first request of a tick, so it lands at index `before`.
        tick();
        ASSERT_GT(sim.http.requests.size(), before);
        const HttpRequest& check = sim.http.requests.at(before);
        ASSERT_TRUE(check.url.absoluteString().starts_with(mail));
        EXPECT_EQ(headerField(check.headers, "Cookie"), step.header);
        // Without an answer the next tick would skip the mail check.
        answer(mail, ok("{}"));
    }
}

TEST_F(SingleSiteChecks, NoApplicableCookieSendsNoCookieHeader) {
    tick();
    EXPECT_TRUE(sim.http.requests.at(0).headers.empty());
}

TEST_F(SingleSiteChecks, MailQuerySendsCursorAndWaitList) {
    tick();
    EXPECT_EQ(sent().at(0), mail + "?after=0&wait=");
    answer(mail, ok(R"({"next": 900, "wait": [7, 12]})"));
    tick();
    EXPECT_EQ(sent().back(), mail + "?after=900&wait=7,12");
}

TEST_F(SingleSiteChecks, ChatQueryAppearsOnceTheCursorIsSetAndNeverMovesBack) {
    tick();
    EXPECT_EQ(sent().at(1), chat);
    answer(chat, ok(R"({"next": 40})"));
    tick();
    // Mail and website are still out, so the last request is the chat check. Unlike mail, which
    // starts with after=0, chat sends no query until it has a cursor.
    EXPECT_EQ(sent().back(), chat + "?after=40");
    // 35 is below the cursor of 40 and is ignored.
    answer(chat, ok(R"({"next": 35})"));
    tick();
    EXPECT_EQ(sent().back(), chat + "?after=40");
}

TEST_F(SingleSiteChecks, SummaryOnTheFirstWebsiteCheckAndEverySixthAfter) {
    std::vector<int> withSummary;
    for (int check = 1; check <= 13; ++check) {
        tick();
        answer(website, ok(R"({"items": []})"));
        // The call returns false when no summary request waits, which tells the checks that fetch
        // one from those that do not.
        if (sim.http.answer(ok(R"({"badge": 2})"), summary)) {
            sim.loop.runPosted();
            withSummary.push_back(check);
        }
    }
    EXPECT_EQ(withSummary, (std::vector<int>{1, 7, 13}));
    EXPECT_EQ(poller->singleSite().websiteCount, 2);
}

// Both ends are included: from 1 to 3 gives "1,2,3". If from is above to, the text is empty.
std::string idList(std::int64_t from, std::int64_t to, const char* separator = ",") {
    std::string text;
    for (std::int64_t id = from; id <= to; ++id) text += (text.empty() ? "" : separator) + std::to_string(id);
    return text;
}

TEST_F(SingleSiteChecks, ALongWaitListSendsOnlyItsNewest200IdsAlsoAfterAFailedReply) {
    tick();
    answer(mail, ok(R"({"next": 900, "wait": [)" + idList(1, 20'000) + "]}"));
    EXPECT_EQ(poller->singleSite().wait.size(), 20'000U) << "the list is kept as the server gave it";
    for (const char* round : {"after the reply", "after a failed reply"}) {
        SCOPED_TRACE(round);
        tick();
        // The newest 200 of 20,000 ids start at 20,000 - 199 = 19,801.
        EXPECT_EQ(sent().back(), mail + "?after=900&wait=" + idList(19'801, 20'000));
        // A failed reply leaves the cursor and the list alone, so the second round must send the
        // same query.
        answer(mail, status(500));
    }
    EXPECT_EQ(poller->singleSite().wait.size(), 20'000U);
}

// A JSON object of exactly `size` bytes with the mail count 7 and the chat badge 7.
std::string replyOfSize(std::size_t size) {
    // The 2 stands for the closing quote and brace. The size must be at least that of head plus 2,
    // or the unsigned subtraction wraps around.
    const std::string head = R"({"count": 7, "badge": 7, "pad": ")";
    return head + std::string(size - head.size() - 2, 'x') + "\"}";
}

TEST_F(SingleSiteChecks, EveryCheckTakesAReplyOfUpTo1MiBAndFailsALargerOne) {
    constexpr std::size_t largest = std::size_t{1} << 20;
    tick();
    // This reply brings out the summary request, so that all four endpoints are on record for the
    // loop below.
    answer(website, ok("{}"));
    for (const std::string& endpoint : {mail, chat, website, summary}) {
        SCOPED_TRACE(endpoint);
        const auto request = std::find_if(sim.http.requests.begin(), sim.http.requests.end(), [&](const auto& r) {
            return r.url.absoluteString().starts_with(endpoint);
        });
        ASSERT_NE(request, sim.http.requests.end());
        EXPECT_EQ(request->maximumBodySize, largest);
    }
    answer(summary, ok("{}"));

    struct Case {
        const char* name;
        std::size_t size;
        std::int64_t count;
    };
    const Case cases[] = {{"at the limit", largest, 7}, {"one byte past it: a failed reply", largest + 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from 5 makes both results visible: 7 is taken from the padded body, 0 is the
        // mark of a failed reply.
        answer(mail, ok(R"({"count": 5})"));
        answer(chat, ok(R"({"badge": 5})"));
        tick();
        answer(mail, ok(replyOfSize(c.size)));
        answer(chat, ok(replyOfSize(c.size)));
        EXPECT_EQ(poller->singleSite().mailCount, c.count);
        EXPECT_EQ(poller->singleSite().chatCount, c.count);
        // Puts the mail and chat checks out again for the next row.
        tick();
    }
}

struct Outcome {
    const char* name;
    HttpReply reply;
    bool signsOut;
    std::int64_t count;  // the kind's count afterwards, from 5
};

// Used for both mail and chat, so the good body carries a "count" for the one and a "badge" for
// the other. Only the 401 signs out; the other bad replies set the count of their own kind to 0
// rather than keeping the 5.
const Outcome outcomes[] = {
    {"GoodReply", ok(R"({"count": 2, "badge": 2})"), false, 2},
    {"SignedOut", status(401), true, 0},
    {"ServerError", status(500), false, 0},
    {"Redirect", status(302), false, 0},
    {"NoResponse", HttpReply{std::nullopt, std::nullopt, "offline"}, false, 0},
    {"NoBody", HttpReply{200, std::nullopt, std::nullopt}, false, 0},
    {"NotJson", ok("<html>"), false, 0},
    {"NotAnObject", ok("[1]"), false, 0},
};

TEST_F(SingleSiteChecks, MailReplyOutcomes) {
    for (const auto& c : outcomes) {
        SCOPED_TRACE(c.name);
        // The chat count of 1 is the witness: it survives a failed mail reply and falls to 0 only
        // on a sign-out. After the good reply the badge is 2 + 1 = 3.
        countsThen(R"({"count": 5})", R"({"badge": 1})");
        const std::int64_t generation = poller->singleSite().pollGeneration;
        answer(mail, c.reply);
        EXPECT_EQ(poller->singleSite().pollGeneration, generation + (c.signsOut ? 1 : 0));
        EXPECT_EQ(poller->singleSite().mailCount, c.count);
        EXPECT_EQ(poller->singleSite().chatCount, c.signsOut ? 0 : 1);
        EXPECT_EQ(sim.app.badge, c.signsOut ? 0 : c.count + 1);
        EXPECT_FALSE(poller->singleSite().checkingMail);
        // Answers what is still open, so that the next row can start all its checks. After a
        // sign-out these replies are stale but still clear their flags.
        answer(chat, ok("{}"));
        answer(website, ok("{}"));
        sim.http.answer(ok("{}"), summary);
        sim.loop.runPosted();
    }
}

TEST_F(SingleSiteChecks, ChatReplyOutcomes) {
    for (const auto& c : outcomes) {
        SCOPED_TRACE(c.name);
        countsThen("{}", R"({"badge": 5})");
        const std::int64_t generation = poller->singleSite().pollGeneration;
        answer(chat, c.reply);
        EXPECT_EQ(poller->singleSite().pollGeneration, generation + (c.signsOut ? 1 : 0));
        EXPECT_EQ(poller->singleSite().chatCount, c.count);
        EXPECT_FALSE(poller->singleSite().checkingChat);
        answer(mail, ok("{}"));
        answer(website, ok("{}"));
        sim.http.answer(ok("{}"), summary);
        sim.loop.runPosted();
    }
}

TEST_F(SingleSiteChecks, WebsiteFailureLeavesTheCountAndStillFetchesTheSummary) {
    tick();
    answer(website, status(500));
    // One flag covers both website requests, so it stays set until the summary is answered.
    EXPECT_TRUE(poller->singleSite().checkingWebsite);
    answer(summary, ok(R"({"badge": 3})"));
    EXPECT_EQ(poller->singleSite().websiteCount, 3);
    EXPECT_FALSE(poller->singleSite().checkingWebsite);

    // This second check fetches no summary, so the failed reply alone ends it and the count of 3
    // stays.
    tick();
    answer(website, status(500));
    EXPECT_EQ(poller->singleSite().websiteCount, 3);
    EXPECT_FALSE(poller->singleSite().checkingWebsite);
}

TEST_F(SingleSiteChecks, WebsiteSignOutSkipsTheSummary) {
    tick();
    answer(website, status(401));
    EXPECT_EQ(poller->singleSite().pollGeneration, 1);
    EXPECT_FALSE(poller->singleSite().checkingWebsite);
    EXPECT_EQ(sim.http.waiting(), 2u);  // mail and chat only
}

TEST_F(SingleSiteChecks, SummarySignOutOnlyZeroesTheCount) {
    // Summaries come with checks 1 and 7. The first is answered in the loop, the second stays open
    // for the 401 below.
    for (int check = 1; check <= 7; ++check) {
        tick();
        answer(website, ok("{}"));
        if (check == 1) answer(summary, ok(R"({"badge": 4})"));
    }
    ASSERT_EQ(poller->singleSite().websiteCount, 4);
    // The badge of 9 in the body must not be used. Unlike a 401 on the other checks, this one
    // leaves the generation at 0.
    answer(summary, status(401, R"({"badge": 9})"));
    EXPECT_EQ(poller->singleSite().websiteCount, 0);
    EXPECT_EQ(poller->singleSite().pollGeneration, 0);
}

TEST_F(SingleSiteChecks, SignOutOnChatMakesTheMailReplyStale) {
    tick();
    answer(chat, status(401));
    // This mail request was sent before the sign-out, so its count and cursor are dropped.
    answer(mail, ok(R"({"count": 7, "next": 3})"));
    EXPECT_EQ(poller->singleSite().mailCount, 0);
    EXPECT_EQ(poller->singleSite().after, 0);
    EXPECT_FALSE(poller->singleSite().checkingMail);
    EXPECT_EQ(sim.app.badge, 0);
}

TEST_F(SingleSiteChecks, SignOutStartsTheCursorsAndTheSummaryOver) {
    tick();
    answer(mail, ok(R"({"next": 900, "wait": [7]})"));
    answer(chat, ok(R"({"next": 40})"));
    answer(website, ok("{}"));
    answer(summary, ok("{}"));
    tick();
    answer(mail, status(401));
    // These two replies are stale, but they free their kinds so that the next tick sends all three
    // checks.
    answer(chat, ok("{}"));
    answer(website, ok("{}"));
    const std::size_t before = sent().size();
    tick();
    // This is the third website check, yet it fetches a summary, which otherwise would come next
    // with the seventh: the sign-out restarts that rhythm too.
    answer(website, ok("{}"));
    const auto urls = sent();
    EXPECT_EQ(std::vector<std::string>(urls.begin() + static_cast<std::ptrdiff_t>(before), urls.end()),
              (std::vector<std::string>{mail + "?after=0&wait=", chat, website, summary}));
}

TEST_F(SingleSiteChecks, StaleSummaryChangesNothing) {
    tick();
    answer(website, ok("{}"));
    // The sign-out falls between the website reply and the summary it started.
    answer(mail, status(401));
    answer(summary, ok(R"({"badge": 6})"));
    EXPECT_EQ(poller->singleSite().websiteCount, 0);
    EXPECT_FALSE(poller->singleSite().checkingWebsite);
}

TEST_F(SingleSiteChecks, FetchSendsNothingOutsideTheAppsOwnSites) {
    // A cookie that fits the foreign address is in the store, but the request is still not sent.
    sim.cookies.cookies = {Cookie{"s", "1", ".example.org", "/", false, std::nullopt}};
    std::optional<HttpReply> got;
    poller->fetch(*Url::parse("https://www.example.org/api/new-mail"), [&](HttpReply reply) { got = reply; });
    sim.loop.runPosted();
    EXPECT_TRUE(sim.http.requests.empty());
    // The callback runs all the same, with a reply that has no status, as when there is no
    // response.
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->status);
}

}  // namespace
}  // namespace brindlow::test
