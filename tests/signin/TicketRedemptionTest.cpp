/*
 * Follows a sign-in callback through to the redeem request. startSignIn leaves a pending sign-in
 * with a verifier, the callback brings the ticket, the company cookie is stored, and then the main
 * view posts ticket and verifier while the swap watch starts. The other tests vary the site,
 * repeat the callback or spoil it, and check that a refused callback loads nothing and leaves the
 * pending sign-in as it was.
 */
#include <string>
#include <vector>

#include "SignInHarness.h"

namespace brindlow::test {
namespace {

using Redemption = SignInTest;

TEST_F(Redemption, ACallbackRedeemsTheTicketWithTheVerifierInTheMainView) {
    startSignIn();
    // Taken before the callback, because afterwards no sign-in is pending.
    const std::string secret = verifier();
    window().orderOut();
    sim.log.clear();
    signedIn();

    EXPECT_FALSE(signIn->pendingSignIn());
    EXPECT_TRUE(window().key);
    EXPECT_EQ(logged({"shell.", "cookies.", "web."}),
              (std::vector<std::string>{"shell.closeCalls", "cookies.set brindlow_company",
                                        "web.load https://app.example.com/door/redeem"}));
    ASSERT_EQ(view().loads.size(), 1U);
    const WebRequest& redeem = view().loads[0];
    EXPECT_EQ(redeem.method, "POST");
    EXPECT_EQ(redeem.body, "ticket=" + ticket + "&verifier=" + secret);
    EXPECT_EQ(redeem.headers, (HeaderFields{{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Brindlow-App", "1"}}));
    EXPECT_EQ(redeem.timeout, 60);
    EXPECT_EQ(redeem.cachePolicy, CachePolicy::useProtocol);
    ASSERT_TRUE(signIn->swapWatch());
    EXPECT_TRUE(signIn->swapWatch()->isValid());
}

TEST_F(Redemption, TheCompanyCookieIsInTheStoreBeforeTheRedeemLoadsAndLastsAYear) {
    startSignIn();
    // Calls open directly and does not run the loop, so the state between storing the cookie and
    // loading the page can be seen.
    signIn->open({*Url::parse(callbackAddress)});
    ASSERT_EQ(sim.cookies.set.size(), 1U);
    // 31,536,000 seconds are 365 days of 86,400 seconds, counted from the virtual clock.
    EXPECT_EQ(sim.cookies.set[0], (Cookie{"brindlow_company", company, "app.example.com", "/", true,
                                          sim.loop.now() + 31'536'000}));
    EXPECT_TRUE(view().loads.empty());
    EXPECT_FALSE(signIn->swapWatch());

    // The cookie store posts its answer to the main queue. The load and the watch both wait for
    // that answer, so they appear only now.
    sim.loop.runPosted();
    EXPECT_EQ(view().loads.size(), 1U);
    EXPECT_TRUE(signIn->swapWatch());
}

TEST_F(Redemption, ATicketForTheCompanySiteDomainIsRedeemedThere) {
    startSignIn();
    ASSERT_EQ(signIn->redeemAt().absoluteString(), "https://app.example.com/");
    signedIn("&at=https://example.net");
    ASSERT_EQ(view().loads.size(), 1U);
    EXPECT_EQ(view().loads[0].url.absoluteString(), "https://example.net/door/redeem");
}

TEST_F(Redemption, AnAtOfAnotherSiteLeavesTheSiteTheSignInStartedFrom) {
    startSignIn("https://example.net/door/login");
    // The address is a subdomain of the site where the sign-in started, yet it is not taken: the
    // ticket goes to the starting site.
    signedIn("&at=https://acme.example.net");
    ASSERT_EQ(view().loads.size(), 1U);
    EXPECT_EQ(view().loads[0].url.absoluteString(), "https://example.net/door/redeem");
}

TEST_F(Redemption, TheSameCallbackTwiceRedeemsOnce) {
    startSignIn();
    // Both copies arrive in one batch. The first uses up the pending sign-in, so the second finds
    // nothing to complete and does not even set the cookie.
    callback({callbackAddress, callbackAddress});
    EXPECT_EQ(view().loads.size(), 1U);
    EXPECT_EQ(sim.cookies.set.size(), 1U);
}

TEST_F(Redemption, ASignInGoneElsewhereIsStillRedeemed) {
    startSignIn();
    // The main view has moved to another page, but the pending sign-in decides whether the
    // callback counts, not the page on show.
    view().show("https://app.example.com/mail/");
    signedIn();
    EXPECT_EQ(view().loads.size(), 1U);
}

TEST_F(Redemption, CallbacksThatDoNotCompleteAPendingSignInRedeemNothing) {
    const struct {
        const char* name;
        bool started;
        bool cancelled;
        std::string url;
    } cases[] = {
        {"nothing pending", false, false, callbackAddress},
        {"after Back on the waiting page", true, true, callbackAddress},
        {"an extra item", true, false, callbackAddress + "&next=1"},
        {"a short ticket", true, false, "brindlow://signed-in?ticket=" + ticket.substr(1) + "&company=" + company},
        {"an upper-case company", true, false, "brindlow://signed-in?ticket=" + ticket + "&company=0123456789ABCDEF"},
        {"two at items", true, false, callbackAddress + "&at=https://example.net&at=https://example.net"},
        {"another host", true, false, "brindlow://signed-out?ticket=" + ticket + "&company=" + company},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own sign-in, because a refused callback leaves the old one pending
        // and it would carry over.
        freshSignIn();
        if (c.started) startSignIn();
        view().show("about:blank");
        if (c.cancelled) waitingPageSays("cancel");
        sim.log.clear();
        view().loads.clear();
        callback(c.url);
        EXPECT_TRUE(logged({"shell.", "cookies.", "web."}).empty());
        // A refused callback does not use up the sign-in; only cancelling ends it here.
        EXPECT_EQ(signIn->pendingSignIn().has_value(), c.started && !c.cancelled);
    }
}

TEST_F(Redemption, WithoutAMainWindowTheAddressesAreIgnored) {
    startSignIn();
    shell->window = nullptr;
    signedIn();
    EXPECT_TRUE(view().loads.empty());
    EXPECT_EQ(sim.app.activations, 0);
    // Without a window the callback is dropped before it uses up the sign-in.
    EXPECT_TRUE(signIn->pendingSignIn());
}

}  // namespace
}  // namespace brindlow::test
