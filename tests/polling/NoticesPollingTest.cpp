/*
 * Covers multi-company mode, where one POST to the notices address asks for the news of all
 * companies at once. The fixture opens a company page and ticks, so each test starts with a
 * request already out. A reply updates the records kept by company id, and the cursors in those
 * records make up the body of the next request. The tests follow that loop through good replies,
 * failures, sign-out, a missing endpoint and a change of mode.
 */
#include "PollingHarness.h"

namespace brindlow::test {
namespace {

class NoticesPolling : public PollingTest {
protected:
    NoticesPolling() {
        show("https://acme.example.net/mail/");
        tick();
    }
    // Answers the notices request that is out and sends the next one.
    void reply(HttpReply answerWith) {
        // Answering before the tick matters, because no new request is sent while one is out.
        // Afterwards lastRequest() shows what the poller made of the reply.
        answer(notices, std::move(answerWith));
        tick();
    }
    // A request without a body reads as JSON null instead of failing to parse.
    nlohmann::json lastBody() const { return nlohmann::json::parse(lastRequest().body.value_or("null")); }
    std::vector<std::string> ids() const {
        std::vector<std::string> keys;
        for (const auto& [id, company] : poller->acrossState().across) keys.push_back(id);
        return keys;
    }
};

// Only the cookie for .example.net goes along; the one for app.example.com does not match the
// notices host. The request also goes out with redirects turned off.
TEST_F(NoticesPolling, RequestPostsTheCursorsWithOriginAndCookies) {
    sim.cookies.cookies = {Cookie{"s", "1", ".example.net", "/", true, std::nullopt},
                           Cookie{"home", "2", "app.example.com", "/", true, std::nullopt}};
    reply(ok("{}"));  // the first request went out before the cookies were set
    const HttpRequest& request = lastRequest();
    EXPECT_EQ(request.url.absoluteString(), notices);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.timeout, 20);
    EXPECT_FALSE(request.followsRedirects);
    EXPECT_EQ(request.headers, (HeaderFields{{"Content-Type", "application/json"},
                                             {"Origin", "https://example.net"},
                                             {"Cookie", "s=1"}}));
    EXPECT_EQ(lastBody(), nlohmann::json::parse(R"({"after": {}})"));
}

// The chat cursor 0 is sent, since having one at all means chat is primed. c2 had no sections, so
// it has no cursors and appears as an empty object.
TEST_F(NoticesPolling, BodyCarriesEveryRecordsCursors) {
    reply(ok(R"({"companies": [
        {"id": "c1", "host": "acme", "state": "ok", "chat": {"state": "ok", "next": 0},
         "mail": {"state": "ok", "next": 12, "wait": [3, 4]}},
        {"id": "c2", "host": "beta", "state": "ok"}]})"));
    EXPECT_EQ(lastBody(), nlohmann::json::parse(R"({"after": {"c1": {"chat": 0, "mail": 12, "wait": [3, 4]}, "c2": {}}})"));
}

TEST_F(NoticesPolling, AReplyOfUpTo4MiBIsTakenAndALargerOneChangesNothing) {
    constexpr std::size_t largest = std::size_t{4} << 20;
    EXPECT_EQ(lastRequest().maximumBodySize, largest);
    const std::string head = R"({"companies": [{"id": "c1", "host": "acme", "state": "ok"}], "pad": ")";
    // Pads the JSON to an exact byte count. The 2 taken off are the closing quote and brace, so
    // the text stays valid at both sizes and only its length decides.
    const auto ofSize = [&](std::size_t size) { return head + std::string(size - head.size() - 2, 'x') + "\"}"; };
    reply(ok(ofSize(largest + 1)));
    EXPECT_TRUE(poller->acrossState().across.empty()) << "one byte past the limit: a failed reply";
    reply(ok(ofSize(largest)));
    EXPECT_EQ(ids(), std::vector<std::string>{"c1"});
}

TEST_F(NoticesPolling, WhileARequestIsOutNothingMoreIsSent) {
    const std::size_t before = sent().size();
    tick();
    tick();
    EXPECT_EQ(sent().size(), before);
}

// Both codes mean that the server lacks the endpoint. The poller then falls back to asking the
// open company's own site until the pause ends. Each pass finishes with a notices request out,
// which the next pass answers.
TEST_F(NoticesPolling, MissingEndpointPausesMultiCompanyModeForTenMinutes) {
    for (const int code : {404, 405}) {
        SCOPED_TRACE(code);
        answer(notices, status(code));
        ASSERT_TRUE(poller->acrossState().acrossOff);
        tick();
        EXPECT_FALSE(poller->usingAcross());
        EXPECT_EQ(sent().back(), "https://acme.example.net/a/customers/api/news");
        while (sim.http.answer(ok("{}"))) sim.loop.runPosted();
        // One second past the 600 of the pause. The loop above has answered every single-site
        // request by then.
        advance(601);
        tick();
        EXPECT_TRUE(poller->usingAcross());
        EXPECT_EQ(sent().back(), notices);
    }
}

// The jumps are a day back and a day forward. A pause measured by the wall clock would last a day
// too long after the first and end at once after the second.
TEST_F(NoticesPolling, AWallClockSetBackOrForwardLeavesThePauseAtTenMinutes) {
    for (const Seconds jump : {-86400.0, 86400.0}) {
        SCOPED_TRACE(jump);
        answer(notices, status(405));
        sim.loop.setNow(sim.loop.now() + jump);
        tick();
        EXPECT_FALSE(poller->usingAcross());
        while (sim.http.answer(ok("{}"))) sim.loop.runPosted();
        advance(601);
        tick();
        EXPECT_TRUE(poller->usingAcross());
        EXPECT_EQ(sent().back(), notices);
    }
}

TEST_F(NoticesPolling, OtherFailuresChangeNothing) {
    reply(ok(R"({"label": true, "companies": [{"id": "c1", "host": "acme", "state": "ok", "mail": {"state": "ok", "count": 2}}]})"));
    // A copy, so the comparison below is with the state before the failures.
    const auto records = poller->acrossState().across;
    // The list mixes HTTP errors, a redirect, a network error, a missing body and bodies that are
    // not usable. The last one says label false but has no companies array, so the label stays
    // true as well.
    for (HttpReply failure : {status(500), status(302), HttpReply{std::nullopt, std::nullopt, "offline"},
                              HttpReply{200, std::nullopt, std::nullopt}, ok("<html>"), ok("[]"), ok(R"({"label": false})")}) {
        reply(failure);
        EXPECT_EQ(poller->acrossState().across, records);
        EXPECT_TRUE(poller->acrossState().acrossLabel);
        EXPECT_FALSE(poller->acrossState().acrossOff);
        EXPECT_EQ(sim.app.badge, 2);
    }
}

TEST_F(NoticesPolling, SignOutDropsEveryRecordAndClearsTheBadge) {
    reply(ok(R"({"companies": [{"id": "c1", "host": "acme", "state": "ok", "chat": {"state": "ok", "badge": 3, "next": 5}}]})"));
    EXPECT_EQ(sim.app.badge, 3);
    const std::int64_t generation = poller->acrossState().acrossGeneration;
    // Signing out takes the badge from 3 to 0 and raises the generation by one. The next request
    // carries no cursors, so the companies start afresh.
    reply(status(401));
    EXPECT_TRUE(poller->acrossState().across.empty());
    EXPECT_EQ(poller->acrossState().acrossGeneration, generation + 1);
    EXPECT_EQ(sim.app.badge, 0);
    EXPECT_EQ(lastBody(), nlohmann::json::parse(R"({"after": {}})"));
}

TEST_F(NoticesPolling, LabelFollowsTheLastUsableReply) {
    reply(ok(R"({"label": true, "companies": []})"));
    EXPECT_TRUE(poller->acrossState().acrossLabel);
    // No companies array makes this reply unusable, so its label is not looked at. The reply after
    // it is usable, and there a missing label means false.
    reply(ok(R"({"label": true})"));
    EXPECT_TRUE(poller->acrossState().acrossLabel);
    reply(ok(R"({"companies": []})"));
    EXPECT_FALSE(poller->acrossState().acrossLabel);
}

TEST_F(NoticesPolling, RecordsFollowTheCompaniesOfTheLastReply) {
    // A company without a state still gets a record, but one without an id does not.
    reply(ok(R"({"companies": [{"id": "a", "host": "acme"}, {"id": "b", "host": "beta"}, {"id": "c", "host": "cora"},
                                {"id": "d", "host": "dora"}, {"host": "noid"}]})"));
    EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b", "c", "d"}));
    // Only b survives: a is no longer listed, c is gone, d now has the host "do", and e has no
    // host.
    reply(ok(R"({"companies": [{"id": "b", "host": "beta"}, {"id": "c", "host": "cora", "state": "gone"},
                                {"id": "d", "host": "do"}, {"id": "e"}]})"));
    EXPECT_EQ(ids(), std::vector<std::string>{"b"});
}

// "paused" is neither ok nor gone, so host and name are taken over while the sections are ignored.
// The name becomes empty because the reply has none, and the badge stays at 1 + 2 + 1 = 4.
TEST_F(NoticesPolling, UnknownStateKeepsTheRecordAndOnlyRenamesIt) {
    reply(ok(R"({"companies": [{"id": "a", "host": "acme", "name": "Acme", "state": "ok",
        "chat": {"state": "ok", "badge": 1, "next": 7}, "mail": {"state": "ok", "count": 2, "next": 3},
        "website": {"state": "ok", "badge": 1, "items": [{"id": "w"}]}}]})"));
    Company before = poller->acrossState().across.at("a");
    reply(ok(R"({"companies": [{"id": "a", "host": "acme-two", "state": "paused",
        "chat": {"state": "ok", "badge": 9, "next": 70, "items": [{"tag": "x"}]},
        "mail": {"state": "ok", "count": 9, "next": 30, "items": [{"id": 1}]}}]})"));
    before.host = "acme-two";
    before.name = "";
    EXPECT_EQ(poller->acrossState().across.at("a"), before);
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(sim.app.badge, 4);
}

// The request from the fixture is still out while the mode switches away and back. Its reply
// belongs to the earlier spell, so it is dropped even though the mode is the same again. Clearing
// the flag still matters, as a set flag would block further requests.
TEST_F(NoticesPolling, AReplyAfterAModeSwitchOnlyClearsTheFlag) {
    show("https://elsewhere.example.com/");
    tick();
    show("https://acme.example.net/");
    tick();
    answer(notices, ok(R"({"label": true, "companies": [{"id": "a", "host": "acme"}]})"));
    EXPECT_TRUE(poller->acrossState().across.empty());
    EXPECT_FALSE(poller->acrossState().acrossLabel);
    EXPECT_FALSE(poller->acrossState().checkingAcross);
}

}  // namespace
}  // namespace brindlow::test
