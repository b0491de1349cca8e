/*
 * Checks the connect flow, in which a page is opened in the browser and a later callback names the
 * place to load in the main view. Connecting opens the page at once, without a turn of the event
 * loop, and notes the time; a connected callback uses up that note, whether or not it loads
 * anything.
 */
#include <string>
#include <vector>

#include "SignInHarness.h"

namespace brindlow::test {
namespace {

using ConnectFlow = SignInTest;

// The first parameter becomes app=1 and every app parameter of the page is dropped, with a value
// or without. The others keep their order and their escapes, as bar=a%20b shows.
TEST_F(ConnectFlow, TheConnectPageOpensInTheBrowserWithAppOneFirst) {
    const struct {
        std::string page;
        std::string opened;
    } cases[] = {
        {"https://acme.example.net/connect/abc", "https://acme.example.net/connect/abc?app=1"},
        {"https://acme.example.net/connect/abc?app=0&foo=1", "https://acme.example.net/connect/abc?app=1&foo=1"},
        {"https://example.net/a/acme/connect/x?foo=1&app=2&bar=a%20b&app",
         "https://example.net/a/acme/connect/x?app=1&foo=1&bar=a%20b"},
    };
    for (const auto& c : cases) {
        sim.opener.opened.clear();
        signIn->connect(*Url::parse(c.page));
        EXPECT_EQ(opened(), std::vector<std::string>{c.opened});
        EXPECT_EQ(signIn->connectingSince(), sim.loop.now());
    }
}

TEST_F(ConnectFlow, TheCallbackWithinTenMinutesLoadsThePlaceOnce) {
    signIn->connect(*Url::parse("https://acme.example.net/connect/abc"));
    sim.loop.advance(10);
    // With the window hidden first, its being key afterwards is the callback's doing.
    window().orderOut();
    callback("brindlow://connected?to=/mail/42%3Ftab%3D1");
    EXPECT_TRUE(window().key);
    EXPECT_FALSE(signIn->connectingSince());
    ASSERT_EQ(view().loads.size(), 1U);
    EXPECT_EQ(view().loads[0].url.absoluteString(), "https://app.example.com/mail/42?tab=1");

    callback("brindlow://connected?to=/mail/43");
    EXPECT_EQ(view().loads.size(), 1U);
}

TEST_F(ConnectFlow, OnlyACallbackBetweenZeroAndSixHundredSecondsLaterCounts) {
    const struct {
        double after;
        bool loads;
    } cases[] = {{0, true}, {600, true}, {601, false}, {-1, false}};
    // Both ends count: 0 and 600 seconds load, 601 doesn't. The last case sets the clock back by a
    // second, and a negative wait is refused as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        view().loads.clear();
        signIn->connect(*Url::parse("https://acme.example.net/connect/abc"));
        sim.loop.setNow(sim.loop.now() + c.after);
        callback("brindlow://connected?to=/chat/");
        EXPECT_EQ(view().loads.size(), c.loads ? 1U : 0U);
        EXPECT_FALSE(signIn->connectingSince());
    }
}

TEST_F(ConnectFlow, AnUnsafePlaceLoadsTheHomePage) {
    signIn->connect(*Url::parse("https://acme.example.net/connect/abc"));
    callback("brindlow://connected?to=/door/login");
    ASSERT_EQ(view().loads.size(), 1U);
    EXPECT_EQ(view().loads[0].url.absoluteString(), "https://app.example.com/");
}

TEST_F(ConnectFlow, CallbacksWithoutAConnectFlowChangeNothing) {
    callback("brindlow://connected?to=/mail/42");
    EXPECT_TRUE(view().loads.empty());

    signIn->connect(*Url::parse("https://acme.example.net/connect/abc"));
    // A sign-in callback leaves the connect flow waiting for its own.
    callback(callbackAddress);
    EXPECT_TRUE(view().loads.empty());
    EXPECT_TRUE(signIn->connectingSince());
}

}  // namespace
}  // namespace brindlow::test
