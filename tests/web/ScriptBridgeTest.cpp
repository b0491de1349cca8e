/*
 * Posts script messages from simulated frames and checks which ones the main view lets through and
 * in what form. Each handler has its own rule about the sender: emailFrame and mailSounded go by
 * its origin, signIn wants the built-in page, and brindlowKey is passed on from a foreign frame
 * too. What gets through shows up either in web->overEmail() or as text lines from calls(), which
 * the shell records. The last test covers the opposite direction, from the view into the page's
 * frames.
 */
#include <gtest/gtest.h>

#include "web/MainViewFixture.h"
#include "web/NodeScript.h"

namespace brindlow::test {
namespace {

using ScriptBridge = MainView;

TEST_F(ScriptBridge, HandlersAreRegisteredInOrderInThePageWorldAndAnsweredByTheController) {
    const WebConfiguration& configuration = page().configuration;
    ASSERT_EQ(configuration.handlers.size(), 4U);
    const char* names[] = {"emailFrame", "mailSounded", "signIn", "brindlowKey"};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& h = configuration.handlers[i];
        EXPECT_EQ(h.name, names[i]);
        EXPECT_EQ(h.world, ContentWorld::page) << h.name;
        EXPECT_EQ(h.withReply, h.name == "brindlowKey") << h.name;
        // The configuration holds its handler weakly, so lock() must still find the controller.
        // The cast gives both sides the same pointer type to compare.
        EXPECT_EQ(h.handler.lock(), std::static_pointer_cast<ScriptMessageHandler>(web)) << h.name;
    }
    EXPECT_TRUE(configuration.userScripts.empty());
    EXPECT_FALSE(configuration.applicationNameForUserAgent.has_value());
    EXPECT_TRUE(configuration.allowsAllStorage);
}

struct SenderCase {
    const char* name;
    FrameInfo frame;
    bool accepted;
};

TEST_F(ScriptBridge, EmailFrameIsTakenOnlyFromTheAppsOwnOrigins) {
    const SenderCase cases[] = {
        {"nested frame of a company site", sim::subFrame("https", "acme.example.net"), true},
        {"main frame of the home page", sim::mainFrame("https", "app.example.com"), true},
        {"bare company-site domain", sim::subFrame("https", "example.net"), true},
        {"company site with a port", sim::subFrame("https", "acme.example.net", 444), false},
        {"company site over http", sim::subFrame("http", "acme.example.net"), false},
        {"another site's iframe", sim::subFrame("https", "elsewhere.example.org"), false},
        {"built-in page", sim::mainFrame("", ""), false},
    };
    const FrameInfo app = sim::subFrame("https", "acme.example.net");
    for (const auto& c : cases) {
        // Sets a known value from an accepted frame first, so that a dropped message, which leaves
        // "before", can be told from one that clears the text.
        page().postMessage("emailFrame", "before", app);
        // postMessage has to return true for refused senders as well, so a refusal shows only in
        // the unchanged value.
        ASSERT_TRUE(page().postMessage("emailFrame", "12345", c.frame)) << c.name;
        EXPECT_EQ(web->overEmail(), c.accepted ? "12345" : "before") << c.name;
    }
}

// The number 12345 is not turned into the text "12345": any body that is not a string counts as no
// email. The valid post before each one makes the clearing visible.
TEST_F(ScriptBridge, EmailFrameWithoutTextClearsTheEmailUnderThePointer) {
    const FrameInfo frame = sim::subFrame("https", "acme.example.net");
    for (const nlohmann::json& body : {nlohmann::json(12345), nlohmann::json(nullptr), nlohmann::json::array({"1"})}) {
        page().postMessage("emailFrame", "12345", frame);
        page().postMessage("emailFrame", body, frame);
        EXPECT_EQ(web->overEmail(), "") << body.dump();
    }
    page().postMessage("emailFrame", "", frame);
    EXPECT_EQ(web->overEmail(), "");
}

TEST_F(ScriptBridge, MailSoundedPassesTheListWithTheSendersHost) {
    page().postMessage("mailSounded", nlohmann::json::array({1, 2}), sim::mainFrame("https", "app.example.com"));
    page().postMessage("mailSounded", nlohmann::json::array({7}), sim::subFrame("https", "acme.example.net"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"mailSounded app.example.com [1,2]",
                                                 "mailSounded acme.example.net [7]"}));
}

// Sets the frame's origin and the address it loaded separately, so a test can make the two
// disagree, as they do in a blank frame that inherits its origin.
FrameInfo frameAt(const std::string& address, const std::string& originHost, bool main = true) {
    FrameInfo frame = main ? sim::mainFrame("https", originHost) : sim::subFrame("https", originHost);
    frame.request = Url::parse(address);
    return frame;
}

struct ReportCase {
    const char* name;
    FrameInfo frame;
    std::string site;
};

TEST_F(ScriptBridge, MailSoundedNamesTheSiteTheReportingPageSpeaksFor) {
    const ReportCase cases[] = {
        {"company page on its own site", frameAt("https://acme.example.net/mail/", "acme.example.net"),
         "acme.example.net"},
        {"company page on the bare domain", frameAt("https://example.net/acme/mail/#/c/4", "example.net"),
         "acme.example.net"},
        {"frame of a company page on the bare domain", frameAt("https://example.net/acme/part/1", "example.net", false),
         "acme.example.net"},
        {"bare-domain page of no company", frameAt("https://example.net/", "example.net"), "example.net"},
        {"home page", frameAt("https://app.example.com/mail/", "app.example.com"), "app.example.com"},
        {"blank frame inheriting the bare domain", frameAt("about:blank", "example.net", false), "example.net"},
        {"address on another host than the origin", frameAt("https://example.net/beta/mail/", "acme.example.net"),
         "acme.example.net"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded calls outlive each pass of the loop, so they are cleared to leave just this
        // case's line.
        shell.calls.clear();
        page().postMessage("mailSounded", nlohmann::json::array({5}), c.frame);
        EXPECT_EQ(calls(), std::vector<std::string>{"mailSounded " + c.site + " [5]"});
    }
}

// The report is still passed on when its body is not a list; only the body is replaced by an empty
// list.
TEST_F(ScriptBridge, MailSoundedWithoutAListPassesAnEmptyOne) {
    page().postMessage("mailSounded", 3, sim::mainFrame("https", "app.example.com"));
    EXPECT_EQ(calls(), std::vector<std::string>{"mailSounded app.example.com []"});
}

TEST_F(ScriptBridge, MailSoundedFromElsewhereIsDropped) {
    page().postMessage("mailSounded", nlohmann::json::array({1}), sim::subFrame("https", "acme.example.net", 444));
    page().postMessage("mailSounded", nlohmann::json::array({1}), sim::subFrame("http", "acme.example.net"));
    page().postMessage("mailSounded", nlohmann::json::array({1}), sim::subFrame("https", "elsewhere.example.org"));
    EXPECT_TRUE(calls().empty());
}

// An empty origin alone is not enough: "back" comes from a subframe without an origin and is
// dropped, as is "copy" from the app's home page. The body is recorded as JSON, hence the quotes
// around "open".
TEST_F(ScriptBridge, SignInIsTakenOnlyFromTheBuiltInPage) {
    page().postMessage("signIn", "open", sim::mainFrame("", ""));
    page().postMessage("signIn", "copy", sim::mainFrame("https", "app.example.com"));
    page().postMessage("signIn", "back", sim::subFrame("", ""));
    EXPECT_EQ(calls(), std::vector<std::string>{R"(waitingSays "open")"});
}

// The view does not judge the origin here; it hands over the request along with a way to reply,
// which the shell keeps.
TEST_F(ScriptBridge, KeyRequestsGoToTheBridgeWhateverTheirOrigin) {
    page().postMessageWithReply("brindlowKey", {{"op", "enroll"}}, sim::subFrame("https", "elsewhere.example.org"));
    EXPECT_EQ(calls(), std::vector<std::string>{R"(keyRequest {"op":"enroll"})"});
    EXPECT_EQ(shell.replies.size(), 1U);
}

TEST_F(ScriptBridge, TellFramesRaisesTheEventInTheMainViewsPageAndEachFrame) {
    BRINDLOW_REQUIRE_NODE();
    web->tellFrames("new CustomEvent('file-download', { detail: {} })");
    ASSERT_EQ(page().scripts.size(), 1U);
    // The last number in each entry is the event's serial. Serials 1, 2 and 4 show that a new
    // event is made for each window, with 3 used up by one that recorded nothing.
    EXPECT_EQ(test::eventsInFramePage(page().scripts[0]),
              "top:file-download:{}:1 one:file-download:{}:2 two:file-download:{}:4");
}

}  // namespace
}  // namespace brindlow::test
