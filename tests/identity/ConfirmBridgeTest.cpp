/*
 * Posts page messages to a ConfirmBridge on a simulated platform and checks what is refused, when
 * the owner is asked and what comes back. A refused message gets its error at once, while an
 * admitted one normally waits in sim.ownerConfirmation until the test answers the dialog. A yes
 * puts the key work into sim.background, and the reply is filled in only when the test runs that
 * queue; a no replies straight away. Tests therefore post, answer and run the queue in that order
 * and look at the shared Reply in between.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "identity/ConfirmBridge.h"
#include "identity/KeyRequest.h"
#include "identity/SignatureCheck.h"
#include "support/SimulatedShellTest.h"

namespace brindlow::test {
namespace {

// A text that isChallenge accepts. Its last field has 16 characters, the shortest length that the
// Challenge table below lets through.
const std::string challenge = "brindlow-hushvault-unlock:agent_7:1700000000:AbCdEfGh-_012345";
const std::string enrollReason = "set up this computer to confirm it's you";
const std::string signReason = "confirm it's you (a Sign-ups change, or Hushvault threads for 8 hours)";
const char* notConfirmed = "Not confirmed. Try again.";

// Both optionals are empty until the callback runs, so answered is what tells a reply still to
// come from one that has arrived.
struct Reply {
    bool answered = false;
    std::optional<nlohmann::json> value;
    std::optional<std::string> error;
};

class RecordingKeyShell final : public ConfirmBridge::Shell {
public:
    Window* mainWindow() const override { return window; }
    Window* window = nullptr;
};

// Port 0 means that the origin names no port. The admission table counts on this: the default
// passes, while 443 written out is refused although https uses it anyway.
FrameInfo frame(const std::string& protocol, const std::string& host, std::uint16_t port = 0, bool main = true) {
    FrameInfo info;
    info.isMainFrame = main;
    info.securityOrigin = {protocol, host, port};
    return info;
}
const FrameInfo bareDomain = frame("https", "example.net");

class ConfirmBridgeTest : public SimulatedShellTest {
protected:
    // Runs after the members are built, so the bridge already exists when shell.window is set. The
    // bridge has to ask the shell for its window when a request comes, not while it is
    // constructed.
    ConfirmBridgeTest() { shell.window = mainWindow.get(); }

    // The defaults are a sender and a handler name that the bridge admits. The callback holds its
    // own share of the Reply, so a late answer still has somewhere to go.
    std::shared_ptr<Reply> post(nlohmann::json body, FrameInfo from = bareDomain, std::string name = "brindlowKey") {
        auto reply = std::make_shared<Reply>();
        bridge->didReceive(ScriptMessage{std::move(name), std::move(body), std::move(from)},
                           [reply](std::optional<nlohmann::json> value, std::optional<std::string> error) {
                               *reply = {true, std::move(value), std::move(error)};
                           });
        return reply;
    }
    std::shared_ptr<Reply> enroll() { return post({{"action", "enroll"}}); }
    std::shared_ptr<Reply> sign(const std::string& text) { return post({{"action", "sign"}, {"text", text}}); }

    // The owner answers the dialog shown, and the background work runs.
    void owner(bool confirms) {
        // A failed ASSERT_TRUE leaves only this helper, not the test that called it, and the
        // background work then stays queued. It needs a dialog that is waiting.
        ASSERT_TRUE(sim.ownerConfirmation.answer(confirms));
        sim.background.runAll();
    }
    // An answered dialog drops out of shown, so this lists the question now open and not a
    // history.
    std::vector<std::string> reasonsShown() const {
        std::vector<std::string> reasons;
        for (const auto& dialog : sim.ownerConfirmation.shown) reasons.push_back(dialog.reason);
        return reasons;
    }

    // Members are destroyed in reverse order, so the bridge goes before the shell and the window
    // it works with.
    std::unique_ptr<WebView> content = sim.engine.makeWebView(WebConfiguration{});
    std::unique_ptr<Window> mainWindow = sim.app.makeWindow(WindowSpec{.title = "Brindlow"}, *content);
    RecordingKeyShell shell;
    std::shared_ptr<ConfirmBridge> bridge = std::make_shared<ConfirmBridge>(sim.platform, shell);
};

// nlohmann::json sorts the keys of an object by default, so expected lists are alphabetical.
// Comparing whole lists also catches a key that should not be sent.
std::vector<std::string> keysOf(const nlohmann::json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

TEST_F(ConfirmBridgeTest, AdmissionRefusesWithTheFirstRuleThatFails) {
    const nlohmann::json enrollBody = {{"action", "enroll"}};
    // This body breaks the text rule as well. From a wrong frame it must still get "not here"; a
    // bridge that looked at the text first would answer "bad request".
    const nlohmann::json badSign = {{"action", "sign"}, {"text", "nope"}};
    const struct {
        const char* name;
        std::string message;
        nlohmann::json body;
        FrameInfo from;
        std::optional<std::string> refusal;  // none: admitted, the owner is asked
    } cases[] = {
        {"enroll from the bare domain", "brindlowKey", enrollBody, bareDomain, std::nullopt},
        {"sign from the bare domain", "brindlowKey", {{"action", "sign"}, {"text", challenge}}, bareDomain, std::nullopt},
        {"another handler name", "brindlowkey", enrollBody, bareDomain, "not here"},
        {"an iframe of the bare domain", "brindlowKey", badSign, frame("https", "example.net", 0, false), "not here"},
        {"a company subdomain", "brindlowKey", badSign, frame("https", "acme.example.net"), "not here"},
        {"plain http", "brindlowKey", badSign, frame("http", "example.net"), "not here"},
        {"an explicit port", "brindlowKey", badSign, frame("https", "example.net", 443), "not here"},
        {"the domain written otherwise", "brindlowKey", badSign, frame("https", "Example.net"), "not here"},
        {"the home origin", "brindlowKey", badSign, frame("https", "app.example.com"), "not here"},
        {"a page without an origin", "brindlowKey", badSign, frame("", ""), "not here"},
        {"a body that is text", "brindlowKey", "enroll", bareDomain, "not here"},
        {"a body that is a list", "brindlowKey", nlohmann::json::array({"enroll"}), bareDomain, "not here"},
        {"no action", "brindlowKey", {{"text", challenge}}, bareDomain, "not here"},
        {"an action that is no text", "brindlowKey", {{"action", 1}}, bareDomain, "not here"},
        {"another action", "brindlowKey", {{"action", "Enroll"}}, bareDomain, "not here"},
        {"sign without a text", "brindlowKey", {{"action", "sign"}}, bareDomain, "bad request"},
        {"sign with a text that is no text", "brindlowKey", {{"action", "sign"}, {"text", 12}}, bareDomain, "bad request"},
        {"sign with no challenge", "brindlowKey", badSign, bareDomain, "bad request"},
        {"enroll ignores its text", "brindlowKey", {{"action", "enroll"}, {"text", "nope"}}, bareDomain, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = post(c.body, c.from, c.message);
        if (c.refusal) {
            EXPECT_TRUE(reply->answered);
            EXPECT_EQ(reply->value, std::nullopt);
            EXPECT_EQ(reply->error, c.refusal);
            EXPECT_TRUE(sim.ownerConfirmation.shown.empty());
        } else {
            EXPECT_FALSE(reply->answered);
            EXPECT_EQ(sim.ownerConfirmation.shown.size(), 1U);
            // Declining closes the dialog. Left open, it would hold back the requests of later
            // cases and spoil their count of dialogs.
            sim.ownerConfirmation.answer(false);
            EXPECT_EQ(reply->error, notConfirmed);
        }
    }
}

// The table steps over both ends of each limit: 1 to 64 characters in the first field, 9 to 11
// digits in the second, 16 to 64 characters in the last. Rows about a wrong character keep to
// these lengths, so the character alone is the reason to refuse.
TEST(Challenge, TheWholeTextMustMatch) {
    const std::string first(64, 'a'), last(64, 'Z');
    const struct {
        const char* name;
        std::string text;
        bool matches;
    } cases[] = {
        {"shortest", "brindlow-hushvault-unlock:a:123456789:0123456789abcdef", true},
        {"longest", "brindlow-hushvault-unlock:" + first + ":12345678901:" + last, true},
        {"the URL-safe alphabet", "brindlow-hushvault-unlock:Az09_-:1234567890:Az09_-Az09_-Az09", true},
        {"last field of 15", "brindlow-hushvault-unlock:a:123456789:0123456789abcde", false},
        {"last field of 65", "brindlow-hushvault-unlock:a:123456789:" + last + "Z", false},
        {"first field empty", "brindlow-hushvault-unlock::123456789:0123456789abcdef", false},
        {"first field of 65", "brindlow-hushvault-unlock:" + first + "a:123456789:0123456789abcdef", false},
        {"8 digits", "brindlow-hushvault-unlock:a:12345678:0123456789abcdef", false},
        {"12 digits", "brindlow-hushvault-unlock:a:123456789012:0123456789abcdef", false},
        {"a letter among the digits", "brindlow-hushvault-unlock:a:12345678x:0123456789abcdef", false},
        {"a trailing line feed", "brindlow-hushvault-unlock:a:123456789:0123456789abcdef\n", false},
        {"a leading space", " brindlow-hushvault-unlock:a:123456789:0123456789abcdef", false},
        {"a fourth field", "brindlow-hushvault-unlock:a:123456789:0123456789abcdef:x", false},
        {"a trailing colon", "brindlow-hushvault-unlock:a:123456789:0123456789abcdef:", false},
        {"standard Base64 characters", "brindlow-hushvault-unlock:a+b:123456789:0123456789abcde/", false},
        {"padding", "brindlow-hushvault-unlock:a:123456789:0123456789abcdef=", false},
        {"a non-ASCII letter", "brindlow-hushvault-unlock:\xC3\xA9:123456789:0123456789abcdef", false},
        {"another prefix", "Brindlow-hushvault-unlock:a:123456789:0123456789abcdef", false},
        {"two fields", "brindlow-hushvault-unlock:a:123456789", false},
        {"the prefix alone", "brindlow-hushvault-unlock:", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isChallenge(c.text), c.matches) << c.name;
}

TEST_F(ConfirmBridgeTest, EnrollAsksTheOwnerThenRepliesWithKindAndPublicKeyOnly) {
    const auto reply = enroll();
    EXPECT_EQ(reasonsShown(), std::vector<std::string>{enrollReason});
    EXPECT_EQ(sim.ownerConfirmation.shown.front().window, mainWindow.get());

    ASSERT_TRUE(sim.ownerConfirmation.answer(true));
    EXPECT_FALSE(reply->answered);  // the key is made in the background
    EXPECT_EQ(sim.background.pending(), 1U);
    sim.background.runAll();

    ASSERT_TRUE(reply->answered);
    EXPECT_EQ(reply->error, std::nullopt);
    ASSERT_TRUE(reply->value);
    EXPECT_EQ(keysOf(*reply->value), (std::vector<std::string>{"kind", "public"}));
    EXPECT_EQ((*reply->value)["kind"], "mac");
    const auto publicKey = fromBase64((*reply->value)["public"].get<std::string>());
    ASSERT_TRUE(publicKey);
    // An uncompressed P-256 point is the form byte 0x04 and 32 bytes each for x and y: 1 + 32 + 32
    // = 65.
    ASSERT_EQ(publicKey->size(), 65U);
    EXPECT_EQ((*publicKey)[0], 0x04);

    // A second setup hands back the stored key; a new one would leave the public key given out
    // before without its partner.
    const auto again = enroll();
    owner(true);
    ASSERT_TRUE(again->value);
    EXPECT_EQ((*again->value)["public"], (*reply->value)["public"]);
}

TEST_F(ConfirmBridgeTest, SignRepliesWithADerSignatureThatItsPublicKeyVerifies) {
    // Both passes share one keystore, so the second starts with the software key of the first in
    // store. Enrolling again after the switch sets up the hardware key, and the signature must
    // come from that one.
    for (bool hardware : {false, true}) {
        SCOPED_TRACE(hardware ? "hardware" : "software");
        sim.deviceKeys.hardware = hardware;
        const auto enrolled = enroll();
        owner(true);
        ASSERT_TRUE(enrolled->value);

        const auto reply = sign(challenge);
        EXPECT_EQ(reasonsShown(), std::vector<std::string>{signReason});
        owner(true);
        ASSERT_TRUE(reply->value) << reply->error.value_or("");
        EXPECT_EQ(keysOf(*reply->value), (std::vector<std::string>{"kind", "public", "signature"}));
        EXPECT_EQ((*reply->value)["kind"], "mac");
        EXPECT_EQ((*reply->value)["public"], (*enrolled->value)["public"]);
        const auto publicKey = fromBase64((*reply->value)["public"].get<std::string>());
        const auto signature = fromBase64((*reply->value)["signature"].get<std::string>());
        ASSERT_TRUE(publicKey && signature);
        const std::vector<std::uint8_t> text(challenge.begin(), challenge.end());
        EXPECT_TRUE(verifies(*publicKey, text, *signature));
        // One byte more must make the check fail, which shows that the signature covers the exact
        // text.
        const std::string other = challenge + "x";
        EXPECT_FALSE(verifies(*publicKey, std::vector<std::uint8_t>(other.begin(), other.end()), *signature));
    }
}

TEST_F(ConfirmBridgeTest, SignBeforeEnrollSaysThisComputerIsNotSetUp) {
    for (bool hardware : {false, true}) {
        sim.deviceKeys.hardware = hardware;
        const auto reply = sign(challenge);
        // The question comes first: that there is no key shows only after the owner's yes, when
        // the background work looks for one. Signing does not make a key, so the keystore stays
        // empty.
        owner(true);
        EXPECT_EQ(reply->value, std::nullopt);
        EXPECT_EQ(reply->error, "This Mac isn't set up yet. Ask an agent to open setup, then try again.");
    }
    EXPECT_TRUE(sim.keystore.items.empty());
}

TEST_F(ConfirmBridgeTest, NoConfirmationNoKey) {
    const auto reply = enroll();
    // The reply comes with the answer, without runAll, and pending() shows that no key work is
    // left to run later.
    sim.ownerConfirmation.answer(false);
    EXPECT_EQ(reply->error, notConfirmed);
    EXPECT_EQ(reply->value, std::nullopt);
    EXPECT_EQ(sim.background.pending(), 0U);
    EXPECT_TRUE(sim.keystore.items.empty());
}

TEST_F(ConfirmBridgeTest, FailuresOfTheKeyBecomeTheirTexts) {
    sim.keystore.refusesAdd = true;
    const auto enrolled = enroll();
    owner(true);
    EXPECT_EQ(enrolled->error, "This Mac couldn't make its key. Try again.");

    // The store takes items again, so a key exists and the next failure can only come from
    // signing.
    sim.keystore.refusesAdd = false;
    const auto made = enroll();
    owner(true);
    ASSERT_TRUE(made->value);
    sim.deviceKeys.refusesToSign = true;
    const auto signature = sign(challenge);
    owner(true);
    EXPECT_EQ(signature->error, notConfirmed);
    EXPECT_EQ(signature->value, std::nullopt);
}

// Three requests arrive but only the first question shows. A yes to it queues the key work and
// brings up the second; a no there answers the second at once and brings up the third. The third's
// yes leaves two jobs queued, and the key must be made before the signing job runs, or the third
// would be told that the computer is not set up.
TEST_F(ConfirmBridgeTest, TheOwnerIsAskedAboutOneRequestAtATimeInTheOrderTheyCame) {
    const auto first = enroll();
    const auto second = sign(challenge);
    const auto third = sign(challenge);
    EXPECT_EQ(reasonsShown(), std::vector<std::string>{enrollReason});

    ASSERT_TRUE(sim.ownerConfirmation.answer(true));
    // The next question comes while the first key is still being made.
    EXPECT_EQ(reasonsShown(), std::vector<std::string>{signReason});
    EXPECT_FALSE(first->answered);

    ASSERT_TRUE(sim.ownerConfirmation.answer(false));
    EXPECT_EQ(second->error, notConfirmed);
    // The wording is the same but the second request is already answered, so this dialog belongs
    // to the third.
    EXPECT_EQ(reasonsShown(), std::vector<std::string>{signReason});

    ASSERT_TRUE(sim.ownerConfirmation.answer(true));
    EXPECT_TRUE(sim.ownerConfirmation.shown.empty());
    sim.background.runAll();
    ASSERT_TRUE(first->value && third->value);
    EXPECT_FALSE(first->value->contains("signature"));
    EXPECT_TRUE(third->value->contains("signature"));
}

TEST_F(ConfirmBridgeTest, HardwareThatAsksTheOwnerItselfIsHandedTheReasonAndNoDialogShows) {
    sim.deviceKeys.hardware = true;
    sim.deviceKeys.asksOwner = true;
    const auto reply = enroll();
    // With no dialog there is nothing to answer: the work is queued at once, and the owner()
    // helper would fail here.
    EXPECT_TRUE(sim.ownerConfirmation.shown.empty());
    sim.background.runAll();
    ASSERT_TRUE(reply->value);
    ASSERT_FALSE(sim.deviceKeys.askedWith.empty());
    EXPECT_EQ(sim.deviceKeys.askedWith.back(), enrollReason);
}

TEST_F(ConfirmBridgeTest, KeyHardwareWithoutAnOwnerCheckOfItsOwnGetsTheDialogAndNoReason) {
    sim.deviceKeys.hardware = true;
    const auto reply = enroll();
    EXPECT_EQ(reasonsShown(), std::vector<std::string>{enrollReason});
    owner(true);
    ASSERT_TRUE(reply->value);
    // The dialog has already put the question, so the hardware must be handed no reason to ask
    // with.
    for (const Asking& asking : sim.deviceKeys.askedWith) EXPECT_EQ(asking, std::nullopt);
}

TEST_F(ConfirmBridgeTest, WithoutAMainWindowNobodyConfirms) {
    // With no window for the dialog, the request counts as declined and is answered before post
    // returns.
    shell.window = nullptr;
    const auto reply = enroll();
    EXPECT_EQ(reply->error, notConfirmed);
    EXPECT_TRUE(sim.ownerConfirmation.shown.empty());
}

TEST_F(ConfirmBridgeTest, AReplyDueAfterTheBridgeIsGoneIsDropped) {
    const auto reply = enroll();
    ASSERT_TRUE(sim.ownerConfirmation.answer(true));
    // Gives up the fixture's share while the key work is still queued. The job then runs without
    // its bridge and must end without calling the page's callback.
    bridge.reset();
    sim.background.runAll();
    EXPECT_FALSE(reply->answered);
}

}  // namespace
}  // namespace brindlow::test
