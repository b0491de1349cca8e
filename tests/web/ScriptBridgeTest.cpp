#include <gtest/gtest.h>

#include "web/MainViewFixture.h"
#include "web/TellFrames.h"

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
        EXPECT_EQ(h.handler.lock(), std::static_pointer_cast<ScriptMessageHandler>(app)) << h.name;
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
    for (const auto& c : cases) {
        app->web->overEmail = "before";
        ASSERT_TRUE(page().postMessage("emailFrame", "12345", c.frame)) << c.name;
        EXPECT_EQ(app->web->overEmail, c.accepted ? "12345" : "before") << c.name;
    }
}

TEST_F(ScriptBridge, EmailFrameWithoutTextClearsTheEmailUnderThePointer) {
    const FrameInfo frame = sim::subFrame("https", "acme.example.net");
    for (const nlohmann::json& body : {nlohmann::json(12345), nlohmann::json(nullptr), nlohmann::json::array({"1"})}) {
        app->web->overEmail = "12345";
        page().postMessage("emailFrame", body, frame);
        EXPECT_EQ(app->web->overEmail, "") << body.dump();
    }
    page().postMessage("emailFrame", "", frame);
    EXPECT_EQ(app->web->overEmail, "");
}

std::vector<std::int64_t> heardIds(const AppDelegate& app, const std::string& host) {
    std::vector<std::int64_t> ids;
    if (const auto found = app.heard.find(host); found != app.heard.end())
        for (const auto& entry : found->second) ids.push_back(entry.id);
    return ids;
}

TEST_F(ScriptBridge, MailSoundedPassesTheListWithTheSendersHost) {
    page().postMessage("mailSounded", nlohmann::json::array({1, 2}), sim::mainFrame("https", "app.example.com"));
    EXPECT_EQ(heardIds(*app, "app.example.com"), (std::vector<std::int64_t>{1, 2}));

    page().postMessage("mailSounded", nlohmann::json::array({7}), sim::subFrame("https", "acme.example.net"));
    EXPECT_EQ(heardIds(*app, "acme.example.net"), std::vector<std::int64_t>{7});
}

TEST_F(ScriptBridge, MailSoundedWithoutAListPassesAnEmptyOne) {
    page().postMessage("mailSounded", 3, sim::mainFrame("https", "app.example.com"));
    EXPECT_TRUE(heardIds(*app, "app.example.com").empty());
    EXPECT_EQ(app->heard.count("app.example.com"), 1U);
}

TEST_F(ScriptBridge, MailSoundedFromElsewhereIsDropped) {
    page().postMessage("mailSounded", nlohmann::json::array({1}), sim::subFrame("https", "acme.example.net", 444));
    page().postMessage("mailSounded", nlohmann::json::array({1}), sim::subFrame("http", "acme.example.net"));
    page().postMessage("mailSounded", nlohmann::json::array({1}), sim::subFrame("https", "elsewhere.example.org"));
    EXPECT_TRUE(app->heard.empty());
}

TEST_F(ScriptBridge, TellFramesRunsTheFrameLoopInTheMainView) {
    app->tellFrames("new CustomEvent('file-download', { detail: {} })");
    ASSERT_EQ(page().scripts.size(), 1U);
    EXPECT_EQ(page().scripts[0], tellFramesScript("new CustomEvent('file-download', { detail: {} })"));
}

}  // namespace
}  // namespace brindlow::test
