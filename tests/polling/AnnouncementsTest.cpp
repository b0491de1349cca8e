/*
 * Drives the poller in single-site mode with faked HTTP replies and checks which desktop
 * notifications, page scripts and badge counts come out. The tests feed replies() a body for mail,
 * chat and website chats, then read posted(), scripts() and the poller's own record. State builds
 * up from tick to tick: cursors move on, and the sets of notice keys and website chat ids already
 * met decide what still counts as new. Mail posts from its very first reply, whereas notices, chat
 * and website chats treat their first one as a starting point only.
 */
#include <algorithm>

#include "PollingHarness.h"

namespace brindlow::test {
namespace {

const std::string mail = home + "api/new-mail";
const std::string chat = home + "a/chat/api/news";
const std::string website = home + "a/customers/api/news";

class Announcements : public PollingTest {
protected:
    // One tick whose replies are these; the others answer empty.
    void replies(const std::string& mailBody, const std::string& chatBody = "{}", const std::string& websiteBody = "{}") {
        // The tick has to come first, since it sends the requests that the answers below are
        // matched to by address.
        tick();
        answer(mail, ok(mailBody));
        answer(chat, ok(chatBody));
        answer(website, ok(websiteBody));
        // A summary request need not be out at this tick, so its answer is optional, and the loop
        // runs only when there was a request to answer.
        if (sim.http.answer(ok("{}"), home + "a/customers/api/summary")) sim.loop.runPosted();
    }
};

TEST_F(Announcements, NewMailPostsOneNotificationThenNoneOnceTheCursorMoved) {
    replies(R"({"count": 1, "next": 11,
        "items": [{"who": "Ann", "subject": "Offer", "snippet": "Hello", "thread": 77, "id": 41}]})");
    ASSERT_EQ(posted().size(), 1u);
    const NotificationRequest& note = posted()[0];
    // The mail id 41 does not serve as the identifier. 36 characters is the length of a UUID in
    // text form.
    EXPECT_EQ(note.identifier.size(), 36u);
    EXPECT_EQ(note.title, "Ann");
    EXPECT_EQ(note.subtitle, "Offer");
    EXPECT_EQ(note.body, "Hello");
    EXPECT_TRUE(note.sound);
    EXPECT_EQ(note.threadIdentifier, "77");
    EXPECT_EQ(note.userInfo, (UserInfo{{"hash", "#/c/41"}}));
    EXPECT_EQ(sim.app.badge, 1);
    // The empty string stands where a company's host goes in multi-company mode. The list holds
    // the ids of the mails that sounded here.
    EXPECT_EQ(scripts(), std::vector<std::string>{R"(window.brindlowMailSounded?.(...["",[41]]))"});

    replies(R"({"count": 1, "next": 11})");
    replies(R"({"count": 1, "next": 11})");
    const auto urls = sent();
    // Three mail requests have gone out by now. The first left before any cursor was known, so
    // only the two after it carry 11.
    EXPECT_EQ(std::count(urls.begin(), urls.end(), mail + "?after=11&wait="), 2);
    EXPECT_EQ(posted().size(), 1u);
    EXPECT_EQ(sim.app.badge, 1);
}

TEST_F(Announcements, MailItemWithoutFieldsTakesTheFallbacks) {
    replies(R"({"items": [{"thread": null}]})");
    ASSERT_EQ(posted().size(), 1u);
    EXPECT_EQ(posted()[0].title, "New email");
    EXPECT_EQ(posted()[0].subtitle, "");
    EXPECT_EQ(posted()[0].body, "");
    EXPECT_EQ(posted()[0].threadIdentifier, "");
    // The link is built from the mail id, so without one there is no hash to open.
    EXPECT_TRUE(posted()[0].userInfo.empty());
    EXPECT_TRUE(scripts().empty());  // no id to report
}

TEST_F(Announcements, ThreeMailsGiveThreeNotificationsWithTheirOwnIdentifiers) {
    replies(R"({"items": [{"id": 1, "who": "A"}, {"id": 2, "who": "B"}, {"id": 3, "who": "C"}]})");
    ASSERT_EQ(posted().size(), 3u);
    EXPECT_NE(posted()[0].identifier, posted()[1].identifier);
    EXPECT_NE(posted()[1].identifier, posted()[2].identifier);
    EXPECT_EQ(posted()[2].title, "C");
}

// One report from a page, and whether a mail that arrives `ago` seconds later should still sound.
struct HeardCase {
    const char* name;
    const char* heardHost;
    Seconds ago;
    bool sounds;
};

// The limit lies between 59 and 61 seconds, and a report counts only for the host it came from.
// The single site answers to app.example.com here.
TEST_F(Announcements, MailThePageSoundedWithinAMinuteIsQuiet) {
    const HeardCase cases[] = {
        {"Heard59SecondsAgo", "app.example.com", 59, false},
        {"Heard61SecondsAgo", "app.example.com", 61, true},
        {"HeardOnAnotherHost", "acme.example.net", 10, true},
    };
    std::int64_t id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh id for each case (101, 102, 103) keeps an earlier report from silencing a later
        // mail.
        ++id;
        poller->heardMail(c.heardHost, nlohmann::json::array({id}));
        advance(c.ago);
        const std::size_t before = posted().size();
        const std::size_t scriptsBefore = scripts().size();
        replies(R"({"items": [{"id": )" + std::to_string(id) + "}]}");
        // A mail already heard is still posted. Only its sound and the script to the page are
        // dropped.
        ASSERT_EQ(posted().size(), before + 1);
        EXPECT_EQ(posted().back().sound, c.sounds);
        EXPECT_EQ(scripts().size(), scriptsBefore + (c.sounds ? 1 : 0));
    }
}

// Three mails still post one by one, as the test above shows, while the fourth turns them into a
// summary. The title counts all 4 items, the body joins just the senders present (A, B, D), and
// the script lists just the ids present (1, 2, 3).
TEST_F(Announcements, FourOrMoreMailsGiveOneSummary) {
    replies(R"({"items": [{"id": 1, "who": "A"}, {"id": 2, "who": "B"}, {"id": 3}, {"who": "D"}]})");
    ASSERT_EQ(posted().size(), 1u);
    const NotificationRequest& note = posted()[0];
    EXPECT_EQ(note.identifier.size(), 36u);
    EXPECT_EQ(note.title, "4 new emails");
    EXPECT_EQ(note.subtitle, "");
    EXPECT_EQ(note.body, "A, B, D");
    EXPECT_EQ(note.threadIdentifier, "");
    EXPECT_EQ(note.userInfo, (UserInfo{{"hash", "#/todo"}}));
    EXPECT_TRUE(note.sound);
    EXPECT_EQ(scripts(), std::vector<std::string>{R"(window.brindlowMailSounded?.(...["",[1,2,3]]))"});
}

struct SummaryCase {
    const char* name;
    const char* items;
    bool sounds;
};

// One unheard mail is enough to make the summary sound. A mail without an id cannot be matched to
// a report, so it counts as unheard.
TEST_F(Announcements, SummaryIsQuietOnlyWhenEveryMailWasHeard) {
    poller->heardMail("app.example.com", nlohmann::json::array({1, 2, 3, 4}));
    const SummaryCase cases[] = {
        {"AllHeard", R"([{"id": 1}, {"id": 2}, {"id": 3}, {"id": 4}])", false},
        {"OneNotHeard", R"([{"id": 1}, {"id": 2}, {"id": 3}, {"id": 9}])", true},
        {"OneWithoutId", R"([{"id": 1}, {"id": 2}, {"id": 3}, {}])", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t scriptsBefore = scripts().size();
        replies(std::string(R"({"items": )") + c.items + "}");
        // Notifications pile up over the cases, so the summary of the current case is the last
        // one.
        EXPECT_EQ(posted().back().sound, c.sounds);
        EXPECT_EQ(scripts().size(), scriptsBefore + (c.sounds ? 1 : 0));
    }
}

// The user is already looking at the page, so neither a notification nor a report of a sound is
// due.
TEST_F(Announcements, FrontmostVisibleWindowPostsNoSingleSiteMailAndTellsThePageNothing) {
    lookAt(true);
    replies(R"({"items": [{"id": 5, "who": "A"}]})");
    EXPECT_TRUE(posted().empty());
    EXPECT_TRUE(scripts().empty());
}

TEST_F(Announcements, FirstNoticesAreRecordedSilentlyAndOnlyNewOnesPost) {
    replies(R"({"next": 900, "notices": [{"key": "n1"}, {"key": "n2"}]})");
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(poller->singleSite().told.ids(), (std::set<std::string>{"n1", "n2"}));
    // n1 and n2 are already in the told set, so only n3 posts. The entry with a title but no key
    // is skipped, as there is nothing to remember it by.
    replies(R"({"next": 901, "notices": [{"key": "n1"}, {"key": "n2"}, {"key": "n3", "body": "Sends at 9"}, {"title": "x"}]})");
    ASSERT_EQ(posted().size(), 1u);
    const NotificationRequest& note = posted()[0];
    // The notice's key becomes the identifier, unlike mail, which gets a generated one.
    EXPECT_EQ(note.identifier, "n3");
    EXPECT_EQ(note.title, "Scheduled email");
    EXPECT_EQ(note.body, "Sends at 9");
    EXPECT_TRUE(note.sound);
    EXPECT_EQ(note.userInfo, (UserInfo{{"hash", "#/drafts"}}));
}

TEST_F(Announcements, FirstChatReplyOnlySetsTheCursor) {
    // With no chat cursor yet, the reply sets it to 40 and its item t1 is dropped, but the badge
    // of 2 applies at once.
    replies("{}", R"({"badge": 2, "next": 40, "items": [{"tag": "t1"}]})");
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(poller->singleSite().chatAfter, 40);
    EXPECT_EQ(sim.app.badge, 2);

    // A `next` of 35 is below the stored 40, so the cursor stays where it is. The items are
    // announced all the same.
    replies("{}", R"({"badge": 1, "next": 35, "items": [{"tag": "t2", "title": "Jo", "path": "/chat/7"}, {"body": "hi"}]})");
    EXPECT_EQ(poller->singleSite().chatAfter, 40);
    ASSERT_EQ(posted().size(), 2u);
    EXPECT_EQ(posted()[0].identifier, "t2");
    EXPECT_EQ(posted()[0].threadIdentifier, "t2");
    EXPECT_EQ(posted()[0].title, "Jo");
    EXPECT_EQ(posted()[0].userInfo, (UserInfo{{"path", "/chat/7"}}));
    // Without a tag an identifier is generated, and the same one serves as the thread, so the
    // message forms a thread of its own.
    EXPECT_EQ(posted()[1].identifier.size(), 36u);
    EXPECT_EQ(posted()[1].threadIdentifier, posted()[1].identifier);
    EXPECT_EQ(posted()[1].title, "New message");
    EXPECT_EQ(posted()[1].body, "hi");
    EXPECT_EQ(posted()[1].userInfo, (UserInfo{{"path", "/chat/"}}));
}

TEST_F(Announcements, WebsiteChatsOpenAtTheFirstReplyAreNotAnnounced) {
    replies("{}", "{}", R"({"items": [{"id": "a", "tag": "ta"}, {"id": "b", "tag": "tb"}]})");
    EXPECT_TRUE(posted().empty());
    // Chats are recognised by id, not by tag: b stays known although its tag is gone, while c and
    // d are new.
    replies("{}", "{}", R"({"items": [{"id": "a", "tag": "ta"}, {"id": "b"}, {"id": "c", "tag": "tc"}, {"id": "d"}]})");
    ASSERT_EQ(posted().size(), 2u);
    EXPECT_EQ(posted()[0].identifier, "tc");
    EXPECT_EQ(posted()[0].title, "A visitor");
    EXPECT_EQ(posted()[0].subtitle, "Website chat");
    EXPECT_EQ(posted()[0].userInfo, (UserInfo{{"path", "/customers/#/inbox"}}));
    EXPECT_EQ(posted()[1].identifier, "d");  // no tag: the chat's id
    EXPECT_EQ(posted()[1].threadIdentifier, "d");
    replies("{}", "{}", R"({"items": [{"id": "c", "tag": "tc"}, {"id": "d"}]})");
    EXPECT_EQ(posted().size(), 2u);
    // The set keeps a and b although the last reply no longer lists them, so they would not be
    // announced on coming back.
    EXPECT_EQ(poller->singleSite().websiteSeen.value().ids(), (std::set<std::string>{"a", "b", "c", "d"}));
}

}  // namespace
}  // namespace brindlow::test
