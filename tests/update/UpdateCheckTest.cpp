/*
 * Runs the update check against simulated HTTP, notifications, defaults and menu item. A test sets
 * the reply for the manifest, starts a check and runs the posted work; then it reads whether the
 * item is hidden, what was notified and which build is stored under "updateToldFor". That stored
 * build carries over from one check to the next and keeps the user from being told twice.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sim/SimPlatform.h"
#include "sim/TestSettings.h"
#include "support/SimulatedShellTest.h"
#include "update/UpdateCheck.h"

namespace brindlow::test {
namespace {

constexpr const char* manifest = "https://www.example.org/download/mac.json";
constexpr const char* installed = "202401020304";  // the test settings' build
// Build numbers are twelve digits, so the greater one is the newer: this one is above the
// installed 202401020304.
constexpr const char* newer = "202402010000";

// Makes its client once and lends the same one at each call. The reference is good only as long as
// this object lives.
class SharedClient final : public UpdateCheck::Shell {
public:
    explicit SharedClient(HttpClientFactory& factory) : client_(factory.makeEphemeral()) {}
    HttpClient& http() override { return *client_; }

private:
    std::unique_ptr<HttpClient> client_;
};

// Starts hidden, so a test that finds the item shown knows that a check did it.
MenuItem hiddenItem() {
    MenuItem item;
    item.title = "Update Brindlow…";
    item.hidden = true;
    return item;
}

// The members are built in the order they stand, before the constructor's body, so the check
// exists when it is given its item. The shell stands before the check because the check is built
// with it, and it therefore also outlives the check's last use by the fixture.
class UpdateCheckTest : public SimulatedShellTest {
protected:
    UpdateCheckTest() { check->setUpdateItem(item); }

    // The reply has to be set before the check asks. Running the posted work afterwards lets the
    // answer arrive, so callers can look at the outcome at once.
    void checkWith(HttpReply reply) {
        sim.http.replyTo(manifest, std::move(reply));
        check->checkUpdate();
        sim.loop.runPosted();
    }
    // The build goes into the JSON as it is, without escaping, so it must hold no quote or
    // backslash.
    static HttpReply offering(const std::string& build) { return sim::SimHttp::ok(R"({"build":")" + build + R"("})"); }

    SharedClient shell{sim.http};
    std::shared_ptr<sim::SimMenuItem> item = std::make_shared<sim::SimMenuItem>(sim.log, hiddenItem());
    std::shared_ptr<UpdateCheck> check = std::make_shared<UpdateCheck>(sim.platform, shell);
};

TEST_F(UpdateCheckTest, AsksForTheManifestWithoutCookiesOrCacheForTwentySeconds) {
    // No reply is set here, since only the request is looked at.
    check->checkUpdate();
    ASSERT_EQ(sim.http.requests.size(), 1U);
    const HttpRequest& request = sim.http.requests[0];
    EXPECT_EQ(request.url.absoluteString(), manifest);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.timeout, 20);
    EXPECT_EQ(request.cachePolicy, CachePolicy::ignoreLocalCache);
    EXPECT_FALSE(request.addsStoredCookies);
    EXPECT_TRUE(request.headers.empty());
    ASSERT_TRUE(request.maximumBodySize);
    EXPECT_LE(*request.maximumBodySize, 64U * 1024U) << "a manifest is a few dozen bytes";
}

TEST_F(UpdateCheckTest, ANewerBuildShowsTheItemAndIsToldOnce) {
    checkWith(offering(newer));
    EXPECT_FALSE(item->hidden());
    ASSERT_EQ(sim.notifications.added.size(), 1U);
    // The request is compared as a whole, so the fields not set here must have their default
    // values too.
    NotificationRequest expected;
    expected.identifier = "update";
    expected.title = "A new version of Brindlow is ready";
    expected.body = "Click to download it. Open the downloaded package to install it with your software installer, "
                    "then quit Brindlow and start it again.";
    expected.userInfo = {{"update", newer}};
    EXPECT_EQ(sim.notifications.added[0], expected);
    EXPECT_EQ(sim.defaults.string("updateToldFor"), newer);

    // The stored build equals the offered one, so nothing is added, yet the item stays shown.
    // 202403010000 below differs from the stored build and is told.
    checkWith(offering(newer));
    EXPECT_EQ(sim.notifications.added.size(), 1U) << "the same build is told once";
    EXPECT_FALSE(item->hidden());

    checkWith(offering("202403010000"));
    EXPECT_EQ(sim.notifications.added.size(), 2U) << "a newer build again is told again";
    EXPECT_EQ(sim.defaults.string("updateToldFor"), "202403010000");
}

// The build may be stored only after the post has succeeded. Stored earlier, a failed post would
// count as told and the user would never hear of that build.
TEST_F(UpdateCheckTest, ABuildIsRememberedOnlyOnceItsNotificationWasPosted) {
    sim.notifications.addSucceeds = false;
    checkWith(offering(newer));
    EXPECT_EQ(sim.defaults.string("updateToldFor"), std::nullopt);
    EXPECT_FALSE(item->hidden());

    sim.notifications.addSucceeds = true;
    checkWith(offering(newer));
    // The failed attempt is in this list as well: one that failed and one that succeeded make two.
    EXPECT_EQ(sim.notifications.added.size(), 2U) << "a failed post is tried again at the next check";
    EXPECT_EQ(sim.defaults.string("updateToldFor"), newer);

    checkWith(offering(newer));
    EXPECT_EQ(sim.notifications.added.size(), 2U);
}

TEST_F(UpdateCheckTest, TheSameOrAnOlderBuildHidesTheItemAndTellsNothing) {
    for (const std::string build : {installed, "202312312359"}) {
        SCOPED_TRACE(build);
        // Shown first, so that finding it hidden proves the check hid it.
        item->setHidden(false);
        checkWith(offering(build));
        EXPECT_TRUE(item->hidden());
        EXPECT_TRUE(sim.notifications.added.empty());
    }
}

TEST_F(UpdateCheckTest, AReplyThatIsNoGoodManifestChangesNothing) {
    struct Case {
        const char* name;
        HttpReply reply;
    };
    // Each case has one thing wrong and otherwise looks like an offer of a newer build where it
    // can. The letter and the sign cases are twelve characters long, so length alone doesn't
    // refuse them; the 404 has a good body; and the last is valid JSON whose only trouble is
    // 1048576 bytes of padding.
    const Case cases[] = {
        {"11 digits", offering("20240201000")},
        {"13 digits", offering("2024020100000")},
        {"a letter", offering("20240201000a")},
        {"a sign", offering("+20240201000")},
        {"a number, not a string", sim::SimHttp::ok(R"({"build":202402010000})")},
        {"no build", sim::SimHttp::ok(R"({"version":"202402010000"})")},
        {"not an object", sim::SimHttp::ok(R"(["202402010000"])")},
        {"not JSON", sim::SimHttp::ok("<html>202402010000</html>")},
        {"cut off", sim::SimHttp::ok(R"({"build":"202402010000")")},
        {"not found", sim::SimHttp::status(404, R"({"build":"202402010000"})")},
        {"a server error", sim::SimHttp::status(500)},
        {"no network", sim::SimHttp::failure()},
        {"no body", HttpReply{200, std::nullopt, std::nullopt}},
        {"far too large", sim::SimHttp::ok(R"({"build":"202402010000","pad":")" + std::string(1 << 20, 'x') + "\"}")},
    };
    // Both states are tried because a bad reply must neither show a hidden item nor hide a shown
    // one, unlike an older build, which hides it.
    for (const bool shown : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (shown ? ", item shown" : ", item hidden"));
            item->setHidden(!shown);
            checkWith(c.reply);
            EXPECT_EQ(item->hidden(), !shown);
            EXPECT_TRUE(sim.notifications.added.empty());
            EXPECT_FALSE(sim.defaults.string("updateToldFor"));
        }
    }
}

TEST_F(UpdateCheckTest, ABuildWithoutNumberOrWithoutManifestAsksNothingAndShowsNothing) {
    struct Case {
        const char* name;
        std::string buildNumber;
        std::optional<Url> manifest;
    };
    const Case cases[] = {
        {"no build number", "", *Url::parse(manifest)},
        {"no manifest: a package manager updates this build", installed, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh test settings, so the change of the one before doesn't carry
        // over. The fixture of the next test installs the usual settings again.
        auto settings = sim::testSettings();
        settings.buildNumber = c.buildNumber;
        settings.newestMac = c.manifest;
        installSettings(settings);
        EXPECT_FALSE(UpdateCheck::checks());
        // A newer build is on offer, so a request made by mistake would also show the item and
        // notify.
        checkWith(offering(newer));
        EXPECT_TRUE(sim.http.requests.empty());
        EXPECT_TRUE(item->hidden());
        EXPECT_TRUE(sim.notifications.added.empty());
    }
}

TEST_F(UpdateCheckTest, AReplyAfterTheCheckIsGoneChangesNothing) {
    check->checkUpdate();
    // The request is still unanswered when the fixture lets go of the check. The answer must then
    // find nobody to act for; the item belongs to the fixture too, so it can still be read.
    check.reset();
    sim.http.answer(offering(newer));
    sim.loop.runPosted();
    EXPECT_TRUE(item->hidden());
    EXPECT_TRUE(sim.notifications.added.empty());
}

TEST_F(UpdateCheckTest, GettingTheUpdateOpensTheInstallerInTheBrowser) {
    // No check has run before this: getting the update doesn't depend on an earlier reply.
    check->getUpdate();
    ASSERT_EQ(sim.opener.opened.size(), 1U);
    EXPECT_EQ(sim.opener.opened[0].absoluteString(), "https://www.example.org/download/Brindlow.dmg");
}

}  // namespace
}  // namespace brindlow::test
