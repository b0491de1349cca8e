/*
 * Checks what launching the app does on the simulated platform: the order of the steps, the main
 * window and web view, the attachments folder, notifications, the login item, the window title and
 * the timers. Most tests call launch() and then read what the platform recorded. Posted callbacks
 * and timers run when a test drives sim.loop, so the state before and after an answer can be
 * checked apart. Resetting app lets go of the controller while the platform stays.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "AppFixture.h"

namespace brindlow {
namespace {

using ::testing::ElementsAre;

class AppLaunch : public AppFixture {
protected:
    // The launch steps that reach the platform, without what the later Parts called from it do.
    std::vector<std::string> launchSteps() const {
        static const std::vector<std::string> kinds = {
            "app.installMainMenu", "files.removeTree",     "engine.makeWebView", "web.navigationDelegate",
            "web.uiDelegate",      "web.backForwardGestures", "app.makeWindow", "window.delegate",
            "web.observeTitle",    "web.load",             "window.makeKeyAndOrderFront",
            "notifications.setDelegate", "notifications.requestAuthorization", "defaults.set loginAsked",
            "loginItem.register",  "menu.checked Open at Login", "defaults.set ownerKey",
        };
        std::vector<std::string> steps;
        for (const auto& entry : sim.log.entries)
            if (std::any_of(kinds.begin(), kinds.end(), [&](const auto& kind) { return entry.starts_with(kind); }))
                steps.push_back(entry);
        return steps;
    }
};

TEST_F(AppLaunch, RunsItsStepsInOrder) {
    launch();

    // ElementsAre wants this exact sequence, so a repeated step fails as well as a moved one. Old
    // attachments are removed before the web view exists, the delegates are set before the first
    // load, and the menu mark comes after the registration whose result it shows.
    EXPECT_THAT(launchSteps(),
                ElementsAre("app.installMainMenu", "files.removeTree /home/agent/.cache/Brindlow/Attachments",
                            "defaults.set ownerKey 202401020304 keychain",
                            "engine.makeWebView emailFrame mailSounded signIn brindlowKey(reply)",
                            "web.navigationDelegate", "web.uiDelegate", "web.backForwardGestures on",
                            "app.makeWindow Brindlow", "window.delegate", "web.observeTitle",
                            "web.load https://app.example.com/", "window.makeKeyAndOrderFront",
                            "notifications.setDelegate", "notifications.requestAuthorization",
                            "defaults.set loginAsked true", "loginItem.register", "menu.checked Open at Login on"));
}

TEST_F(AppLaunch, MakesTheMainWindowAroundTheMainView) {
    launch();

    const auto& window = mainWindow();
    EXPECT_EQ(window.spec.contentSize, (Size{1280, 820}));
    EXPECT_EQ(window.spec.minimumSize, (Size{640, 420}));
    EXPECT_EQ(window.spec.title, "Brindlow");
    EXPECT_TRUE(window.spec.centred);
    EXPECT_EQ(window.spec.frameAutosaveName, "Brindlow");
    EXPECT_EQ(window.content, &page());
    EXPECT_EQ(window.delegate(), app);
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.key);
    EXPECT_EQ(app->window().get(), &window);
    EXPECT_EQ(&app->web()->page(), &page());
}

TEST_F(AppLaunch, MakesTheMainViewWithItsHandlersAndLoadsHome) {
    launch();

    const auto& view = page();
    // Stops the test on a wrong count, since the loop below indexes the handlers by position.
    // Their order is that of MailView::mailConfiguration().
    ASSERT_EQ(view.configuration.handlers.size(), 4u);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"emailFrame", false}, {"mailSounded", false}, {"signIn", false}, {"brindlowKey", true}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& handler = view.configuration.handlers[i];
        EXPECT_EQ(handler.name, expected[i].first);
        EXPECT_EQ(handler.withReply, expected[i].second) << handler.name;
        EXPECT_EQ(handler.world, ContentWorld::page) << handler.name;
        EXPECT_EQ(handler.handler.lock(), app->web()) << handler.name;
    }
    EXPECT_TRUE(view.configuration.userScripts.empty());
    EXPECT_FALSE(view.configuration.applicationNameForUserAgent);
    EXPECT_EQ(view.navigationDelegate(), app->web());
    EXPECT_EQ(view.uiDelegate(), app->web());
    EXPECT_TRUE(view.backForwardGestures);

    ASSERT_EQ(view.loads.size(), 1u);
    EXPECT_EQ(view.loads[0].url.absoluteString(), "https://app.example.com/");
    EXPECT_EQ(view.loads[0].method, "GET");
    EXPECT_EQ(view.loads[0].timeout, 60);
    EXPECT_EQ(view.loads[0].cachePolicy, CachePolicy::useProtocol);
}

TEST_F(AppLaunch, EmptiesTheAttachmentsFolderAndNothingElse) {
    sim.files.addFile("/home/agent/.cache/Brindlow/Attachments/0A1B/report.pdf");
    // A file beside the folder, to catch a removal that reaches one level too high.
    sim.files.addFile("/home/agent/.cache/Brindlow/other.txt");

    launch();

    EXPECT_FALSE(sim.files.exists("/home/agent/.cache/Brindlow/Attachments/0A1B/report.pdf"));
    EXPECT_FALSE(sim.files.exists("/home/agent/.cache/Brindlow/Attachments"));
    EXPECT_TRUE(sim.files.exists("/home/agent/.cache/Brindlow/other.txt"));
}

TEST_F(AppLaunch, MissingAttachmentsFolderDoesNotDisturbTheLaunch) {
    launch();

    EXPECT_TRUE(app->window());
    EXPECT_EQ(page().loads.size(), 1u);
}

TEST_F(AppLaunch, AsksForAlertSoundAndBadgeOnce) {
    launch();

    EXPECT_EQ(sim.notifications.delegate(), app->poller());
    EXPECT_THAT(sim.notifications.authorizationRequests,
                ElementsAre(AuthorizationOption::alert | AuthorizationOption::sound | AuthorizationOption::badge));
}

TEST_F(AppLaunch, BannerCheckRunsWhenTheAuthorizationAnswerArrives) {
    sim.notifications.grants = false;
    launch();
    // launch() leaves the answer queued, so the settings are unread until runPosted() delivers it.
    // The answer here is a refusal, and the check must still run.
    EXPECT_EQ(sim.notifications.settingsReads, 0);

    sim.loop.runPosted();

    EXPECT_EQ(sim.notifications.settingsReads, 1);
}

TEST_F(AppLaunch, FirstPollRunsDuringTheLaunchNotFiveSecondsLater) {
    launch();

    // Virtual time has not advanced since launch(), so the 5-second timer cannot account for these
    // reads.
    EXPECT_GT(sim.cookies.reads, 0) << "the first mail check asks for the cookies at once";
}

TEST_F(AppLaunch, AuthorizationAnswerAfterTheControllerIsGoneDoesNothing) {
    launch();
    // The answer is still queued here, so its callback runs after the fixture has let go of the
    // controller.
    app.reset();

    sim.loop.runPosted();

    EXPECT_EQ(sim.notifications.settingsReads, 0);
}

// One launch with the stored flag and the login item status it finds. registers and checked are
// the expected results; the fields between them and name set up the platform.
struct LoginCase {
    const char* name;
    // Absent means nothing was stored, which must act like a stored false.
    std::optional<bool> loginAsked;
    bool registerSucceeds;
    LoginItemStatus statusAfterRegister;
    LoginItemStatus statusBefore;
    int registers;
    bool checked;
};

TEST_F(AppLaunch, LoginItemIsRegisteredOnTheFirstRunOnly) {
    const LoginCase cases[] = {
        {"first run registers and checks", std::nullopt, true, LoginItemStatus::enabled,
         LoginItemStatus::notRegistered, 1, true},
        {"first run stored as false registers", false, true, LoginItemStatus::enabled, LoginItemStatus::notRegistered,
         1, true},
        {"first run whose registration fails", std::nullopt, false, LoginItemStatus::enabled,
         LoginItemStatus::notRegistered, 1, false},
        {"first run that needs approval", std::nullopt, true, LoginItemStatus::requiresApproval,
         LoginItemStatus::notRegistered, 1, false},
        {"later run with the item on", true, true, LoginItemStatus::enabled, LoginItemStatus::enabled, 0, true},
        {"later run after the user removed it", true, true, LoginItemStatus::enabled, LoginItemStatus::notRegistered,
         0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A platform for each case keeps the stored flag and the registration count from leaking
        // into the next one.
        sim::SimPlatform fresh;
        if (c.loginAsked) fresh.defaults.setBoolean("loginAsked", *c.loginAsked);
        fresh.loginItem.registerSucceeds = c.registerSucceeds;
        fresh.loginItem.statusAfterRegister = c.statusAfterRegister;
        fresh.loginItem.current = c.statusBefore;
        auto controller = std::make_shared<AppDelegate>(fresh.platform);

        controller->applicationDidFinishLaunching();

        EXPECT_EQ(fresh.loginItem.registers, c.registers);
        EXPECT_EQ(fresh.defaults.boolean("loginAsked"), true);
        ASSERT_TRUE(controller->loginItem());
        // The mark follows the item's status, not the act of registering: with requiresApproval
        // the registration succeeds and is counted, yet the item stays unchecked.
        EXPECT_EQ(controller->loginItem()->checked(), c.checked);
    }
}

TEST_F(AppLaunch, FailedFirstRegistrationIsNotRetriedAtTheNextLaunch) {
    sim.loginItem.registerSucceeds = false;
    launch();
    app.reset();

    // Same platform, so the stored loginAsked and the count carry over: one attempt by the first
    // launch and none by this one make 1.
    auto second = std::make_shared<AppDelegate>(sim.platform);
    second->applicationDidFinishLaunching();

    EXPECT_EQ(sim.loginItem.registers, 1);
}

struct TitleCase {
    const char* name;
    std::optional<std::string> pageTitle;
    std::string windowTitle;
};

TEST_F(AppLaunch, WindowFollowsThePageTitle) {
    launch();
    EXPECT_TRUE(mainWindow().titles.empty()) << "registration changes nothing";

    // The cases share one window and run in order, so the empty title must replace the "Inbox ·
    // Acme  " of the case before. Spaces are neither trimmed nor treated as empty.
    const TitleCase cases[] = {
        {"a page title is taken unchanged", std::string("Inbox · Acme  "), "Inbox · Acme  "},
        {"an empty title gives the name", std::string(""), "Brindlow"},
        {"no title gives the name", std::nullopt, "Brindlow"},
        {"a single space is a title", std::string(" "), " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page().changeTitle(c.pageTitle);
        EXPECT_EQ(mainWindow().title(), c.windowTitle);
    }
}

TEST_F(AppLaunch, StartsThePollAndUpdateTimers) {
    launch();

    // The mail poll is scheduled first, at 5 seconds, then the update check at 21600 seconds,
    // which is 6 hours. Other tests here index the timers in this order.
    const auto timers = sim.loop.scheduled();
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_EQ(timers[0].interval, 5.0);
    EXPECT_TRUE(timers[0].repeats);
    EXPECT_EQ(timers[1].interval, 21600.0);
    EXPECT_TRUE(timers[1].repeats);
}

TEST_F(AppLaunch, ABuildThatLooksForNoUpdatesStartsNoUpdateTimerAndAsksNothing) {
    auto settings = sim::testSettings();
    settings.newestMac = std::nullopt;
    settings.macDownload = std::nullopt;
    installSettings(settings);
    launch();
    // Long enough for a 21600-second update timer, had one been started, to fire once.
    sim.loop.advance(21600);

    const auto timers = sim.loop.scheduled();
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].interval, 5.0);
    for (const auto& request : sim.http.requests) EXPECT_NE(request.url.host(), "www.example.org");
    EXPECT_TRUE(app->update()->updateItem()->hidden());
}

TEST_F(AppLaunch, TimersFireOnVirtualTime) {
    launch();

    sim.loop.advance(4.9);
    EXPECT_EQ(sim.loop.scheduled()[0].firings, 0);
    sim.loop.advance(0.1);
    EXPECT_EQ(sim.loop.scheduled()[0].firings, 1);

    // 4.9 + 0.1 + 21595 makes 21600 seconds since launch: 21600 / 5 = 4320 polls and one update
    // check.
    sim.loop.advance(21600 - 5);
    const auto timers = sim.loop.scheduled();
    EXPECT_EQ(timers[0].firings, 4320);
    EXPECT_EQ(timers[1].firings, 1);
    EXPECT_TRUE(timers[0].live);
    EXPECT_TRUE(timers[1].live);
}

TEST_F(AppLaunch, TimersStopOnceTheControllerIsGone) {
    launch();
    sim.loop.advance(10);

    app.reset();
    // The 10 seconds before gave two polls; these 50000 would add 10000 more, and two update
    // checks, if the timers still ran. scheduled() goes on listing stopped timers, so their counts
    // can be read.
    sim.loop.advance(50000);

    const auto timers = sim.loop.scheduled();
    EXPECT_EQ(sim.loop.liveTimers(), 0u);
    EXPECT_EQ(timers[0].firings, 2);
    EXPECT_EQ(timers[1].firings, 0);
}

}  // namespace
}  // namespace brindlow
