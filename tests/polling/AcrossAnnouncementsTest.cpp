/*
 * Feeds the poller written-out replies and checks what it remembers about a company and which
 * notifications it posts. The helper sections wraps a piece of JSON into a reply for company c1
 * and ticks once, so a call stands for one poll. State builds up over the calls of a test: the
 * first reply for chat, mail or website sets a starting point without announcing its items, and
 * later replies are measured against it. The order of the calls is therefore part of what is
 * tested.
 */
#include "PollingHarness.h"

namespace brindlow::test {
namespace {

// Multi-company mode on acme's site, with replies that carry one company "c1" (host acme, name Acme).
class AcrossAnnouncements : public PollingTest {
protected:
    AcrossAnnouncements() {
        show("https://acme.example.net/mail/");
        tick();
    }
    // The text in json is spliced in after "state", so it must be one or more "name": value pairs
    // without outer braces or a trailing comma. label applies to the whole reply and not to one
    // section.
    void sections(const std::string& json, bool label = false) {
        answer(notices, ok(std::string(R"({"label": )") + (label ? "true" : "false") +
                           R"(, "companies": [{"id": "c1", "host": "acme", "name": "Acme", "state": "ok", )" + json +
                           "}]}"));
        tick();
    }
    // Throws when the poller has no entry for c1. The tests call it anew after each reply to see
    // the current values.
    const Company& record() const { return poller->acrossState().across.at("c1"); }
};

// Items a and b come with the first cursor and are taken as old, so nothing is posted, while the
// badge counts at once.
TEST_F(AcrossAnnouncements, FirstChatSectionOnlyPrimesTheCursor) {
    sections(R"("chat": {"state": "ok", "badge": 2, "next": 40, "items": [{"tag": "a"}, {"tag": "b"}]})");
    EXPECT_EQ(record().chatAfter, 40);
    EXPECT_EQ(record().chatBadge, 2);
    EXPECT_TRUE(posted().empty());

    // "next" is 35 here, and the chat cursor stays at 40: it does not go back. Of the three items
    // two are posted, since the one without a tag is left out.
    sections(R"("chat": {"state": "ok", "badge": 1, "next": 35,
        "items": [{"tag": "t", "title": "Jo", "subtitle": "S", "body": "B", "path": "/chat/5"}, {"title": "untagged"}, {"tag": "u"}]})");
    EXPECT_EQ(record().chatAfter, 40);
    ASSERT_EQ(posted().size(), 2u);
    // The identifier is the company's id and the item's tag, so equal tags of two companies do not
    // collide.
    EXPECT_EQ(posted()[0].identifier, "c1:t");
    EXPECT_EQ(posted()[0].threadIdentifier, "c1:t");
    EXPECT_EQ(posted()[0].title, "Jo");
    EXPECT_EQ(posted()[0].subtitle, "S");
    EXPECT_EQ(posted()[0].body, "B");
    EXPECT_EQ(posted()[0].userInfo, (UserInfo{{"host", "acme"}, {"path", "/chat/5"}}));
    // The item has nothing but a tag, so title and path come from the defaults for chat.
    EXPECT_EQ(posted()[1].title, "New message");
    EXPECT_EQ(posted()[1].userInfo.at("path"), "/chat/");

    sections(R"("chat": {"state": "ok", "items": [{"tag": "u"}]})");
    EXPECT_EQ(posted().back().identifier, "c1:u");  // the same tag replaces the notification
}

TEST_F(AcrossAnnouncements, NoticesAreRecordedUntilTheMailCursorIsSet) {
    // There is no "next", so the mail cursor stays unset and the three keys are noted without a
    // notification.
    sections(R"("mail": {"state": "ok", "notices": [{"key": "k1"}, {"key": "k2"}, {"key": "k3"}]})");
    EXPECT_EQ(record().told.ids(), (std::set<std::string>{"k1", "k2", "k3"}));
    sections(R"("mail": {"state": "ok", "next": 20, "notices": [{"key": "k1"}]})");
    EXPECT_TRUE(posted().empty());
    // k1 was told before and the last notice has no key to remember it by, so k4 alone is posted.
    sections(R"("mail": {"state": "ok", "next": 20, "notices": [{"key": "k1"}, {"key": "k4"}, {"title": "x"}]})");
    ASSERT_EQ(posted().size(), 1u);
    EXPECT_EQ(posted()[0].identifier, "c1:k4");
    EXPECT_EQ(posted()[0].title, "Scheduled email");
    EXPECT_EQ(posted()[0].userInfo.at("path"), "/mail/#/drafts");
    // Unlike the chat cursor, the mail cursor follows "next" downwards, from 20 to 12. k4 stays
    // quiet because its key was noted.
    sections(R"("mail": {"state": "ok", "next": 12, "notices": [{"key": "k4"}]})");
    EXPECT_EQ(posted().size(), 1u);
    EXPECT_EQ(record().mailAfter, 12);
}

TEST_F(AcrossAnnouncements, NewMailAnnouncedOneByOneUpToThree) {
    // The waiting ids are taken over even from the reply that first sets the cursor.
    sections(R"("mail": {"state": "ok", "next": 20, "wait": [5], "items": [{"id": 1}]})");
    EXPECT_TRUE(posted().empty());  // not primed yet
    EXPECT_EQ(record().mailWait, std::vector<std::int64_t>{5});
    // Three mails are still announced separately. The empty item counts as a mail too and gets the
    // default texts.
    sections(R"("mail": {"state": "ok", "count": 3, "next": 23, "items": [
        {"id": 21, "who": "Ann", "subject": "Hi", "snippet": "Hello", "path": "/mail/#/c/21"}, {"id": 22}, {}]})");
    ASSERT_EQ(posted().size(), 3u);
    // The length of a UUID in text form. A fresh identifier for each mail keeps a later one from
    // replacing an earlier one.
    EXPECT_EQ(posted()[0].identifier.size(), 36u);
    EXPECT_NE(posted()[0].identifier, posted()[1].identifier);
    EXPECT_EQ(posted()[0].title, "Ann");
    EXPECT_EQ(posted()[0].subtitle, "Hi");
    EXPECT_EQ(posted()[0].body, "Hello");
    EXPECT_EQ(posted()[0].userInfo, (UserInfo{{"host", "acme"}, {"path", "/mail/#/c/21"}}));
    EXPECT_EQ(posted()[1].title, "New email");
    EXPECT_EQ(posted()[1].userInfo.at("path"), "/mail/#/todo");
    // The page hears of two mails and not three, because the empty item has no id to report.
    EXPECT_EQ(scripts(), (std::vector<std::string>{R"(window.brindlowMailSounded?.(...["acme",[21]]))",
                                                   R"(window.brindlowMailSounded?.(...["acme",[22]]))"}));
    // The second reply had no "wait", which clears the list; it does not keep the 5.
    EXPECT_TRUE(record().mailWait.empty());
    EXPECT_EQ(sim.app.badge, 3);
}

TEST_F(AcrossAnnouncements, FourMailsGiveOneSummary) {
    sections(R"("mail": {"state": "ok", "next": 20})");
    // The title counts the four items, while the body names just the senders that are given: the
    // second has none, which leaves "A, C, D". In the same way the script gets the three ids there
    // are, in a single call.
    sections(R"("mail": {"state": "ok", "next": 24, "items": [{"id": 1, "who": "A"}, {"id": 2}, {"who": "C"}, {"id": 4, "who": "D"}]})");
    ASSERT_EQ(posted().size(), 1u);
    EXPECT_EQ(posted()[0].title, "4 new emails");
    EXPECT_EQ(posted()[0].subtitle, "");
    EXPECT_EQ(posted()[0].body, "A, C, D");
    EXPECT_EQ(posted()[0].userInfo, (UserInfo{{"host", "acme"}, {"path", "/mail/#/todo"}}));
    EXPECT_TRUE(posted()[0].sound);
    EXPECT_EQ(scripts(), std::vector<std::string>{R"(window.brindlowMailSounded?.(...["acme",[1,2,4]]))"});
}

// One timing: mails 1 to 3 are reported as heard this many seconds before the reply, and mail 4
// right before it.
struct HeardCase {
    const char* name;
    Seconds ago;
    const char* items;
    bool sounds;
};

// The summary may stay silent only if the page has lately sounded for each mail in it. One that is
// too old or has no id is enough to bring the sound back.
TEST_F(AcrossAnnouncements, SummaryIsQuietWhenThePageSoundedEveryMail) {
    sections(R"("mail": {"state": "ok", "next": 20})");
    const HeardCase cases[] = {
        {"AllHeard10SecondsAgo", 10, R"([{"id": 1}, {"id": 2}, {"id": 3}, {"id": 4}])", false},
        {"OneHeard60SecondsAgo", 60, R"([{"id": 1}, {"id": 2}, {"id": 3}, {"id": 4}])", true},
        {"OneWithoutId", 10, R"([{"id": 1}, {"id": 2}, {"id": 3}, {}])", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        advance(60);  // what the page reported for the case before has run out
        poller->heardMail("acme.example.net", nlohmann::json::array({1, 2, 3}));
        // After 10 seconds the report on 1 to 3 still counts. After 60 it has run out, and mail 4
        // alone does not silence the summary.
        advance(c.ago);
        poller->heardMail("acme.example.net", nlohmann::json::array({4}));
        // Scripts pile up over the cases, so the count is compared with the one before: one more
        // with sound, none without.
        const std::size_t scriptsBefore = scripts().size();
        sections(std::string(R"("mail": {"state": "ok", "next": 20, "items": )") + c.items + "}");
        EXPECT_EQ(posted().back().sound, c.sounds);
        EXPECT_EQ(scripts().size(), scriptsBefore + (c.sounds ? 1 : 0));
    }
}

TEST_F(AcrossAnnouncements, BadgesFromSectionsAndClosedStates) {
    // A count of -3 is shown as 0.
    sections(R"("chat": {"state": "ok", "badge": 2}, "mail": {"state": "ok", "count": -3, "next": 4},
                "website": {"state": "ok", "badge": 5})");
    EXPECT_EQ(record().chatBadge, 2);
    EXPECT_EQ(record().mailBadge, 0);
    EXPECT_EQ(record().websiteBadge, 5);
    // A closed chat loses its badge and its cursor, and the 4 and 9 sent with it are ignored.
    sections(R"("chat": {"state": "closed", "badge": 4, "next": 9}, "mail": {"state": "ok", "count": 6},
                "website": {"state": "ok"})");
    EXPECT_EQ(record().chatBadge, 0);
    EXPECT_FALSE(record().chatAfter);
    EXPECT_EQ(record().mailBadge, 6);
    EXPECT_EQ(record().websiteBadge, 5);  // no "badge": as it was
    // A closed mail section drops its badge but keeps cursor 4, unlike chat. A state that is
    // neither "ok" nor "closed" leaves the website badge alone.
    sections(R"("mail": {"state": "closed", "count": 1, "next": 50}, "website": {"state": "later", "badge": 1})");
    EXPECT_EQ(record().mailBadge, 0);
    EXPECT_EQ(record().mailAfter, 4);
    EXPECT_EQ(record().websiteBadge, 5);
    // The sum of the three badges: 0 + 0 + 5.
    EXPECT_EQ(sim.app.badge, 5);
}

TEST_F(AcrossAnnouncements, WebsiteChatsAnnouncedWhenTheirIdFirstShowsUp) {
    sections(R"("website": {"state": "ok", "items": [{"id": "a", "tag": "ta"}, {"id": "b", "tag": "tb"}]})");
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(record().websiteSeen.value().ids(), (std::set<std::string>{"a", "b"}));
    // a and b are known, c is new and posted. d is new as well but has no tag, so it is noted as
    // seen without a notification.
    sections(R"("website": {"state": "ok", "items": [{"id": "a", "tag": "ta"}, {"id": "b", "tag": "tb"},
        {"id": "c", "tag": "tc"}, {"id": "d"}]})");
    ASSERT_EQ(posted().size(), 1u);
    EXPECT_EQ(posted()[0].identifier, "c1:tc");
    EXPECT_EQ(posted()[0].title, "A visitor");
    EXPECT_EQ(posted()[0].subtitle, "Website chat");
    EXPECT_EQ(posted()[0].userInfo.at("path"), "/customers/#/inbox");
    sections(R"("website": {"state": "ok", "items": [{"id": "d", "tag": "td"}]})");
    EXPECT_EQ(posted().size(), 1u);  // d was seen without a tag and is never announced
    EXPECT_EQ(record().websiteSeen.value().ids(), (std::set<std::string>{"a", "b", "c", "d"}));
}

// Builds a section for the helper above: prefix "old" and count 2 give the ids old0 and old1 with
// the tags t-old0 and t-old1.
std::string websiteChats(const std::string& prefix, int count) {
    std::string items;
    for (int id = 0; id < count; ++id) {
        const std::string name = prefix + std::to_string(id);
        items += (items.empty() ? "" : ",") + std::string(R"({"id": ")") + name + R"(", "tag": "t-)" + name + "\"}";
    }
    return R"("website": {"state": "ok", "items": [)" + items + "]}";
}

TEST_F(AcrossAnnouncements, SeenWebsiteChatsAreCutTo500ForgettingOnlyThoseNoLongerListed) {
    sections(websiteChats("old", 600));
    EXPECT_EQ(record().websiteSeen->size(), 600U) << "every chat listed now is kept";
    // 600 old ids and new1 make 601, cut to 500. new1 is listed and must stay, so 499 old ones
    // remain and 102 less one, that is 101, are forgotten.
    sections(R"("website": {"state": "ok", "items": [{"id": "new1", "tag": "n"}]})");
    EXPECT_EQ(record().websiteSeen->size(), 500U);
    EXPECT_TRUE(record().websiteSeen->contains("new1"));
    // The one notification is from the reply before; new1 survived the cut and is not announced
    // again.
    sections(R"("website": {"state": "ok", "items": [{"id": "new1", "tag": "n"}]})");
    EXPECT_EQ(posted().size(), 1U);
}

TEST_F(AcrossAnnouncements, MoreThan500OpenChatsAreNeverAnnouncedAgain) {
    sections(websiteChats("open", 600));
    // Were the ids cut to 500 while all 600 are listed, 100 open chats would be forgotten and
    // announced again at the next poll.
    for (int pass = 0; pass < 3; ++pass) sections(websiteChats("open", 600));
    EXPECT_TRUE(posted().empty());

    // Adds open600 to the same 600, so one notification shows that new chats are still noticed
    // above the limit.
    sections(websiteChats("open", 601));
    ASSERT_EQ(posted().size(), 1U);
    EXPECT_EQ(posted()[0].identifier, "c1:t-open600");
}

TEST_F(AcrossAnnouncements, LabelPutsTheCompanyNameInFront) {
    // Sets both cursors, so that the next reply is announced.
    sections(R"("chat": {"state": "ok", "next": 1}, "mail": {"state": "ok", "next": 1})", true);
    sections(R"("chat": {"state": "ok", "items": [{"tag": "t", "subtitle": "Jo"}]},
                "mail": {"state": "ok", "next": 5, "items": [{"id": 1}, {"id": 2}, {"id": 3}, {"id": 4}]})",
             true);
    ASSERT_EQ(posted().size(), 2u);
    EXPECT_EQ(posted()[0].subtitle, "Acme \u00b7 Jo");
    // The summary of four mails has no subtitle of its own, so the name stands alone, without the
    // dot.
    EXPECT_EQ(posted()[1].subtitle, "Acme");
    // The label is read from each reply: without it the same chat shows its plain subtitle again.
    sections(R"("chat": {"state": "ok", "items": [{"tag": "t", "subtitle": "Jo"}]})");
    EXPECT_EQ(posted().back().subtitle, "Jo");
}

}  // namespace
}  // namespace brindlow::test
