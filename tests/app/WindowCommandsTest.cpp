/*
 * Drives the window, zoom, browser, login-item and restart commands of a launched app against
 * simulated platform services. SetUp launches the app before each test, so a main window and its
 * page are there from the start. Commands go in through app, and their effects are read back from
 * page(), mainWindow() and the records kept in sim. The failure switches in sim have to be set
 * before the command that should meet them.
 */
#include <string>
#include <vector>

#include "AppFixture.h"

namespace brindlow {
namespace {

class MainWindowCommands : public AppFixture {
protected:
    void SetUp() override { launch(); }
};

TEST_F(MainWindowCommands, CloseHidesAndReopenShowsTheSameWindowAndPage) {
    page().show("https://acme.example.net/mail/#/c/12");

    // The close is turned down and the window only hidden, which lets the reopen below bring back
    // the same window with its page.
    EXPECT_FALSE(mainWindow().userCloses());
    EXPECT_FALSE(mainWindow().visible);
    EXPECT_FALSE(mainWindow().closed);

    sim.app.active = false;
    EXPECT_TRUE(app->applicationShouldHandleReopen(false));

    EXPECT_TRUE(mainWindow().visible);
    EXPECT_TRUE(mainWindow().key);
    EXPECT_TRUE(sim.app.active);
    EXPECT_EQ(sim.app.windowsMade(), 1u);
    EXPECT_EQ(page().url()->absoluteString(), "https://acme.example.net/mail/#/c/12");
}

TEST_F(MainWindowCommands, ReopenShowsTheMainWindowEvenWhenOtherWindowsAreVisible) {
    mainWindow().userCloses();
    ASSERT_FALSE(mainWindow().visible);

    // The main window is hidden here, so it has to be shown although the argument reports visible
    // windows.
    EXPECT_TRUE(app->applicationShouldHandleReopen(true));

    EXPECT_TRUE(mainWindow().visible);
    EXPECT_TRUE(mainWindow().key);
}

TEST_F(MainWindowCommands, ClosingTheLastWindowDoesNotQuit) {
    EXPECT_FALSE(app->applicationShouldTerminateAfterLastWindowClosed());
}

TEST_F(MainWindowCommands, ZoomInStopsAtTwoAfterTenSteps) {
    std::vector<double> zooms;
    for (int i = 0; i < 12; ++i) {
        app->zoomIn();
        zooms.push_back(page().zoom);
    }

    EXPECT_EQ(zooms[0], 1.1);
    EXPECT_EQ(zooms[1], 1.0 + 0.1 + 0.1) << "steps add up in double precision";
    EXPECT_NE(zooms[1], 1.2);
    // Ten rounded steps of 0.1 add up to slightly more than 2.0, so the exact value comes from the
    // cap and not from the sum.
    EXPECT_EQ(zooms[9], 2.0);
    EXPECT_EQ(zooms[10], 2.0);
    EXPECT_EQ(zooms[11], 2.0);
}

TEST_F(MainWindowCommands, ZoomOutNeverGoesBelowPointSix) {
    // Checking after each call catches a dip below the floor that a later call might undo.
    for (int i = 0; i < 50; ++i) {
        app->zoomOut();
        ASSERT_GE(page().zoom, 0.6);
    }
    EXPECT_EQ(page().zoom, 0.6);
}

TEST_F(MainWindowCommands, ActualSizeIsExactlyOne) {
    // Raises the zoom first, because at 1.0 a reset that did nothing would pass.
    for (int i = 0; i < 3; ++i) app->zoomIn();

    app->zoomReset();

    EXPECT_EQ(page().zoom, 1.0);
}

// A page for the main view and the address the browser should get for it; an absent shown means
// the view has no page.
struct BrowserCase {
    const char* name;
    std::optional<std::string> shown;
    std::string opened;
};

TEST_F(MainWindowCommands, OpenInBrowserHandsOverOwnPagesAndHomeOtherwise) {
    const BrowserCase cases[] = {
        {"a company page", "https://acme.example.net/mail/#/c/7", "https://acme.example.net/mail/#/c/7"},
        {"a home page", "https://app.example.com/settings?tab=2", "https://app.example.com/settings?tab=2"},
        {"the built-in error page", "about:blank", "https://app.example.com/"},
        {"an outside page", "https://elsewhere.example.org/", "https://app.example.com/"},
        {"no page", std::nullopt, "https://app.example.com/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one opener, so its record is emptied to let the size check count this
        // call alone.
        sim.opener.opened.clear();
        page().show(c.shown ? Url::parse(*c.shown) : std::nullopt);

        app->openInBrowser();

        ASSERT_EQ(sim.opener.opened.size(), 1u);
        EXPECT_EQ(sim.opener.opened[0].absoluteString(), c.opened);
    }
}

// The status before the command, how the simulated service responds, and the mark expected
// afterwards. statusAfterRegister matters only once a registration succeeds: the failed row names
// enabled there and still expects no mark.
struct ToggleCase {
    const char* name;
    LoginItemStatus before;
    bool registerSucceeds;
    bool unregisterSucceeds;
    LoginItemStatus statusAfterRegister;
    bool checked;
};

TEST_F(MainWindowCommands, ToggleLoginShowsTheRealStatusAfterwards) {
    const ToggleCase cases[] = {
        {"on turns off", LoginItemStatus::enabled, true, true, LoginItemStatus::enabled, false},
        {"off turns on", LoginItemStatus::notRegistered, true, true, LoginItemStatus::enabled, true},
        {"a failed registration stays off", LoginItemStatus::notRegistered, false, true, LoginItemStatus::enabled,
         false},
        {"a registration awaiting approval stays off", LoginItemStatus::notRegistered, true, true,
         LoginItemStatus::requiresApproval, false},
        {"awaiting approval registers again", LoginItemStatus::requiresApproval, true, true, LoginItemStatus::enabled,
         true},
        {"a failed unregistration stays on", LoginItemStatus::enabled, true, false, LoginItemStatus::enabled, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One launched app serves all cases, so each sets all four values to keep the previous
        // outcome out.
        sim.loginItem.current = c.before;
        sim.loginItem.registerSucceeds = c.registerSucceeds;
        sim.loginItem.unregisterSucceeds = c.unregisterSucceeds;
        sim.loginItem.statusAfterRegister = c.statusAfterRegister;

        app->toggleLogin();

        EXPECT_EQ(app->loginItem()->checked(), c.checked);
    }
}

TEST_F(MainWindowCommands, ToggleLoginTwiceReturnsToTheFirstState) {
    const bool first = app->loginItem()->checked();
    const auto status = sim.loginItem.current;

    app->toggleLogin();
    app->toggleLogin();

    EXPECT_EQ(app->loginItem()->checked(), first);
    // The mark is off for both notRegistered and requiresApproval, so the status itself is
    // compared too.
    EXPECT_EQ(sim.loginItem.current, status);
}

TEST_F(MainWindowCommands, RestartWaitsForThisProcessThenRunsThisProgramAgain) {
    sim.process.id = 31337;
    sim.process.executable = "/opt/Brindlow/bin/brindlow";

    EXPECT_TRUE(app->restart());

    ASSERT_EQ(sim.process.launches.size(), 1u);
    EXPECT_EQ(sim.process.launches[0].executable, "/bin/sh");
    // kill -0 sends no signal and merely tests whether the process exists, so the shell polls
    // every 0.2 seconds until this one has gone. The argument "sh" becomes $0, which makes the
    // program path $1, and exec then replaces the shell with that program.
    EXPECT_EQ(sim.process.launches[0].arguments,
              (std::vector<std::string>{
                  "-c", "while kill -0 31337 2>/dev/null; do /bin/sleep 0.2; done; exec \"$1\"", "sh",
                  "/opt/Brindlow/bin/brindlow"}));
    EXPECT_EQ(sim.app.terminations, 1);
}

TEST_F(MainWindowCommands, RestartKeepsAHostilePathOutOfTheScript) {
    sim.process.executable = "/tmp/a \"b\"; rm -rf ~ $(reboot) `id`/brindlow";

    EXPECT_TRUE(app->restart());

    ASSERT_EQ(sim.process.launches.size(), 1u);
    const auto& arguments = sim.process.launches[0].arguments;
    ASSERT_EQ(arguments.size(), 4u);
    EXPECT_EQ(arguments[1], "while kill -0 4242 2>/dev/null; do /bin/sleep 0.2; done; exec \"$1\"");
    // The path travels as an argument of its own. The shell does not parse the value of a quoted
    // "$1" again, so the quotes, $(reboot) and the backticks stay plain characters of a file name.
    EXPECT_EQ(arguments[3], sim.process.executable);
}

TEST_F(MainWindowCommands, RestartThatCannotStartKeepsRunning) {
    sim.process.launchSucceeds = false;

    EXPECT_FALSE(app->restart());

    // The launch was attempted and failed, so the app must not terminate: nothing would be left to
    // start it again.
    EXPECT_EQ(sim.process.launches.size(), 1u);
    EXPECT_EQ(sim.app.terminations, 0);
}

TEST_F(MainWindowCommands, RestartWithItsProgramRemovedKeepsRunning) {
    sim.process.programThere = false;

    EXPECT_FALSE(app->restart());

    // Unlike a failed launch, this one is not even attempted. The helper shell itself would start
    // well and fail only at its exec, after this process had quit.
    EXPECT_TRUE(sim.process.launches.empty());
    EXPECT_EQ(sim.app.terminations, 0);
}

TEST_F(MainWindowCommands, RestartWithoutAKnownProgramPathKeepsRunning) {
    sim.process.executable.clear();

    EXPECT_FALSE(app->restart());

    EXPECT_TRUE(sim.process.launches.empty());
    EXPECT_EQ(sim.app.terminations, 0);
}

}  // namespace
}  // namespace brindlow
