/*
 * Drives the sign-in from the web app's login page to the browser and back to the waiting page, on
 * the simulated platform. A start draws random bytes for the verifier, reads the cookies
 * asynchronously, then opens the browser with the verifier's challenge and shows the waiting page
 * in the main view. Until the cookies arrive the sign-in is preparing; afterwards it is pending
 * and holds the verifier and the opened address. The tests look at what the simulated opener,
 * view, window and pasteboard recorded, so the event loop has to run before the results can be
 * checked.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SignInHarness.h"
#include "site/WaitingPage.h"

namespace brindlow::test {
namespace {

using HandOff = SignInTest;

// RFC 7636, appendix B: the octets, the verifier they make and its S256 challenge.
const std::vector<std::uint8_t> rfcOctets = {116, 24,  223, 180, 151, 153, 224, 37, 79, 250, 96,
                                             125, 216, 173, 187, 186, 22,  212, 37, 77, 105, 214,
                                             191, 240, 91,  88,  5,   88,  83,  132, 141, 121};
const std::string rfcVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
const std::string rfcChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";

// Two bytes give three characters and no "=". 0xfb 0xff splits into the six-bit groups 62, 63 and,
// with two zero bits added, 60, which are "-", "_" and "8"; the ordinary alphabet would write
// "+/8".
TEST_F(HandOff, Base64URLIsBase64WithTheUrlSafeLettersAndNoPadding) {
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{'f'}, "Zg"},
        {{'f', 'o'}, "Zm8"},
        {{'f', 'o', 'o'}, "Zm9v"},
        {{0xfb, 0xff}, "-_8"},
        {{0xfb, 0xef, 0xbe, 0xff, 0xff, 0xff}, "----____"},
    };
    for (const auto& c : cases) EXPECT_EQ(SignIn::base64URL(sim.crypto, c.bytes), c.text);
}

TEST_F(HandOff, TheVerifierIsRandomAndTheBrowserGetsItsS256Challenge) {
    // The generator hands out these 32 octets, so the verifier is known beforehand: 256 bits at
    // six per character make 43 characters.
    sim.random.scripted = rfcOctets;
    startSignIn();

    EXPECT_EQ(verifier(), rfcVerifier);
    EXPECT_EQ(opened(), std::vector<std::string>{"https://app.example.com/door/login?app=" + rfcChallenge});
}

TEST_F(HandOff, TheSignInOpensInTheBrowserAndTheMainViewWaitsNamingIt) {
    startSignIn("https://app.example.com/door/login?invite=7&next=/x");

    ASSERT_EQ(opened().size(), 1U);
    const std::string start = opened()[0];
    ASSERT_TRUE(signIn->pendingSignIn());
    EXPECT_EQ(signIn->pendingSignIn()->start.absoluteString(), start);
    EXPECT_EQ(verifier().size(), 43U);
    EXPECT_FALSE(signIn->preparingSignIn());
    EXPECT_EQ(signIn->redeemAt().absoluteString(), "https://app.example.com/");
    EXPECT_EQ(view().htmlLoads, std::vector<std::string>{SiteDoor::waitingPage("Example")});
    // HTML shown directly leaves the view at about:blank, and this is the address at which
    // messages from the waiting page are accepted.
    EXPECT_EQ(view().url()->absoluteString(), "about:blank");
    // The secret stays here: only its challenge goes out.
    EXPECT_EQ(start.find(verifier()), std::string::npos);
    EXPECT_EQ(view().htmlLoads[0].find(verifier()), std::string::npos);
    // The invite is carried over to the address the browser gets; next=/x doesn't follow it.
    EXPECT_TRUE(start.ends_with("&invite=7"));
}

TEST_F(HandOff, TheWaitingPageNamesTheBrowserWithoutTheWordBrowser) {
    // Only the ending " Browser", with its space, is cut off. "Browser" alone therefore stays
    // whole, while " Browser" would leave an empty name and counts as no name, for which the
    // waiting page has its own wording.
    const struct {
        std::optional<std::string> application;
        std::optional<std::string> shown;
    } cases[] = {
        {"Example Browser", "Example"},
        {"Firefox", "Firefox"},
        {" Browser", std::nullopt},
        {"Browser", "Browser"},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        sim.opener.browserName = c.application;
        EXPECT_EQ(signIn->browserName(*Url::parse("https://app.example.com/door/login")), c.shown);
        startSignIn();
        EXPECT_EQ(view().htmlLoads.back(), SiteDoor::waitingPage(c.shown)) << c.application.value_or("(none)");
    }
}

TEST_F(HandOff, AStartWhileTheCookiesAreReadIsIgnoredALaterOneReplacesTheFirst) {
    signIn->signIn(*Url::parse("https://app.example.com/door/login"));
    signIn->signIn(*Url::parse("https://app.example.com/door/login"));
    EXPECT_TRUE(signIn->preparingSignIn());
    // Both calls came before the loop ran, so the second found the first still preparing and was
    // dropped: one cookie read, one opened address.
    sim.loop.runPosted();
    EXPECT_EQ(sim.cookies.reads, 1);
    ASSERT_EQ(opened().size(), 1U);
    const std::string first = verifier();

    // Other random bytes make the second verifier differ from the first, so the checks below can
    // tell that the pending sign-in was really replaced.
    sim.random.fill = 0x11;
    startSignIn();
    ASSERT_EQ(opened().size(), 2U);
    EXPECT_NE(opened()[1], opened()[0]);
    EXPECT_NE(verifier(), first);
    EXPECT_EQ(signIn->pendingSignIn()->start.absoluteString(), opened()[1]);
}

TEST_F(HandOff, TheCompanyCookieNamesTheCompanyUnlessTheCookieReadFails) {
    sim.cookies.cookies = {Cookie{"brindlow_company", "00000000000000aa", ".app.example.com", "/", true, std::nullopt}};
    startSignIn();
    ASSERT_EQ(opened().size(), 1U);
    EXPECT_TRUE(opened()[0].ends_with("&company=00000000000000aa"));

    // The cookie is still in the store and only reading it fails. The sign-in goes ahead all the
    // same, just without naming a company.
    sim.cookies.readsFail = true;
    startSignIn();
    EXPECT_FALSE(signIn->preparingSignIn());
    ASSERT_EQ(opened().size(), 2U);
    EXPECT_EQ(opened()[1].find("company="), std::string::npos);
}

TEST_F(HandOff, TheTicketIsRedeemedOnTheSiteTheSignInStartedFrom) {
    startSignIn("https://example.net/door/login");
    // The browser is sent to app.example.com even for a start on example.net; what follows the
    // starting site is the address where the ticket is redeemed.
    EXPECT_EQ(signIn->redeemAt().absoluteString(), "https://example.net/");
    EXPECT_TRUE(opened()[0].starts_with("https://app.example.com/door/login?app="));

    startSignIn("https://app.example.com/door/login");
    EXPECT_EQ(signIn->redeemAt().absoluteString(), "https://app.example.com/");
}

TEST_F(HandOff, ARandomGeneratorThatFailsShowsTheAlertAndTryAgainStartsOver) {
    sim.random.bytesFail = true;
    view().show("about:blank");
    startSignIn();

    // The random bytes come before the cookies: when they fail, no cookie read is started and
    // nothing is left preparing or pending.
    EXPECT_EQ(sim.cookies.reads, 0);
    EXPECT_FALSE(signIn->preparingSignIn());
    EXPECT_FALSE(signIn->pendingSignIn());
    EXPECT_TRUE(window().key);
    EXPECT_EQ(sim.app.activations, 1);
    EXPECT_EQ(view().reloads, 1);
    ASSERT_EQ(window().sheets.size(), 1U);
    EXPECT_EQ(window().sheets[0].alert.message, "Couldn't sign in");
    EXPECT_EQ(window().sheets[0].alert.informative, "Brindlow couldn't start a secure sign-in. Please try again.");
    EXPECT_EQ(window().sheets[0].alert.buttons, (std::vector<std::string>{"Try again", "Cancel"}));

    sim.random.bytesFail = false;
    // Button 0 is "Try again" and button 1 "Cancel", in the order of the alert's buttons.
    ASSERT_TRUE(window().pressButton(0));
    sim.loop.runPosted();
    EXPECT_EQ(opened().size(), 1U);
    EXPECT_TRUE(signIn->pendingSignIn());
}

TEST_F(HandOff, APageThatIsNoSignInPageFailsAgainOnTryAgainAndCancelEndsIt) {
    startSignIn("https://acme.example.net/door/login");
    ASSERT_EQ(window().sheets.size(), 1U);
    EXPECT_EQ(window().sheets[0].alert.informative, "Brindlow couldn't open that sign-in link. Please try again.");
    EXPECT_FALSE(signIn->pendingSignIn());
    EXPECT_FALSE(signIn->preparingSignIn());

    ASSERT_TRUE(window().pressButton(0));
    sim.loop.runPosted();
    ASSERT_EQ(window().sheets.size(), 1U);
    EXPECT_EQ(window().sheets[0].alert.informative, "Brindlow couldn't open that sign-in link. Please try again.");
    // This failure shows only after the cookies were read, so the first try and the retry cost one
    // read each. Cancel must not add a third.
    EXPECT_EQ(sim.cookies.reads, 2);

    ASSERT_TRUE(window().pressButton(1));
    sim.loop.runPosted();
    EXPECT_TRUE(window().sheets.empty());
    EXPECT_EQ(sim.cookies.reads, 2);
    EXPECT_TRUE(opened().empty());
}

TEST_F(HandOff, TheWaitingPageOpensTheBrowserAgainCopiesTheLinkAndGoesBack) {
    startSignIn();
    const std::string start = opened()[0];

    // Opening again reuses the pending address, so the challenge in the browser still fits the
    // verifier held here. A fresh start would replace both.
    waitingPageSays("open");
    EXPECT_EQ(opened(), (std::vector<std::string>{start, start}));

    waitingPageSays("copy");
    waitingPageSays("copy");
    EXPECT_EQ(sim.pasteboard.history, (std::vector<std::string>{start, start}));
    ASSERT_TRUE(signIn->pendingSignIn());
    EXPECT_EQ(signIn->pendingSignIn()->start.absoluteString(), start);

    // Cancel drops the pending sign-in and takes the main view from the waiting page back to the
    // home page.
    waitingPageSays("cancel");
    EXPECT_FALSE(signIn->pendingSignIn());
    ASSERT_EQ(view().loads.size(), 1U);
    EXPECT_EQ(view().loads[0].url.absoluteString(), "https://app.example.com/");
    EXPECT_EQ(view().loads[0].timeout, 60);
    EXPECT_EQ(view().loads[0].cachePolicy, CachePolicy::useProtocol);
}

TEST_F(HandOff, WaitingPageMessagesAreIgnoredUnlessTheWaitingPageSpeaksOfAPendingSignIn) {
    const struct {
        const char* name;
        nlohmann::json body;
        std::string shown;
        bool fromMainFrame;
        bool pending;
    } cases[] = {
        {"from a frame", "open", "about:blank", false, true},
        {"from another page", "open", "https://app.example.com/", true, true},
        {"nothing pending", "open", "about:blank", true, false},
        {"not text", nlohmann::json::array({"open"}), "about:blank", true, true},
        {"unknown text", "back", "about:blank", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the sign-in is new in each round. The opener and the view keep their records from
        // earlier rounds, hence the counts taken before the messages are sent.
        freshSignIn();
        if (c.pending) startSignIn();
        // This comes after the start, which itself leaves the view at about:blank and would
        // otherwise undo the case's address.
        view().show(c.shown);
        const auto openedBefore = sim.opener.opened.size();
        const auto loadsBefore = view().loads.size();
        for (const char* what : {"open", "copy", "cancel"}) {
            // "open" in the table stands for all three commands, so each is tried under that
            // case's conditions; any other body is sent unchanged, three times.
            const nlohmann::json body = c.body == "open" ? nlohmann::json(what) : c.body;
            signIn->waitingSays(ScriptMessage{"signIn", body, FrameInfo{c.fromMainFrame, {}, std::nullopt}});
        }
        EXPECT_EQ(sim.opener.opened.size(), openedBefore);
        EXPECT_EQ(view().loads.size(), loadsBefore);
        EXPECT_TRUE(sim.pasteboard.history.empty());
        // A cancel that got through would show here, as it clears the pending sign-in.
        EXPECT_EQ(signIn->pendingSignIn().has_value(), c.pending);
    }
}

}  // namespace
}  // namespace brindlow::test
