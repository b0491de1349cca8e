/*
 * Checks the main menu that launch() installs: its layout against a written table, the two items
 * the controller keeps hold of, and what choosing the controller's items does. SetUp launches the
 * app, so a test starts with a menu, a window and a page in place. Commands are chosen by title
 * through the simulated app, and their effects are read from the simulated page, window and
 * opener. Routing is checked by running the recorded scripts in Node.
 */
#include <functional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "web/NodeScript.h"

namespace brindlow {
namespace {

using Modifier::command;
using Modifier::control;
using Modifier::option;
using Modifier::shift;
constexpr auto responder = MenuTarget::firstResponder;
constexpr auto controller = MenuTarget::controller;

// The expected form of one item. For a separator only the empty title counts, as the comparison
// stops there.
struct Row {
    std::string title;  // empty for a separator
    std::string key;
    std::uint32_t modifiers;
    MenuAction action;
    MenuTarget target;
};

class MainMenuTest : public AppFixture {
protected:
    void SetUp() override { launch(); }
    const MainMenu& menu() const { return *sim.app.menu; }
    // What the page was asked to route to, as the page itself reads the scripts run in it.
    std::vector<std::string> routedInPage() {
        // A script that fails becomes a single marker that equals no expected path, so the
        // comparison fails and shows why.
        return test::pathsRoutedInPage(page().scripts, "https://app.example.com")
            .value_or(std::vector<std::string>{"(a script failed)"});
    }
};

TEST_F(MainMenuTest, HasFiveSubmenusAndListsWindowsInTheLast) {
    std::vector<std::string> titles;
    for (const auto& submenu : menu().submenus) titles.push_back(submenu.title);

    EXPECT_EQ(titles, (std::vector<std::string>{"Brindlow", "File", "Edit", "View", "Window"}));
    // A zero-based index: 4 is the fifth submenu, "Window".
    EXPECT_EQ(menu().windowsMenu, 4u);
}

TEST_F(MainMenuTest, ItemsHaveTheirTitlesKeysModifiersAndActionsInOrder) {
    const Row sep{"", "", 0, MenuAction::none, responder};
    const std::vector<std::vector<Row>> expected = {
        {
            {"About Brindlow", "", command, MenuAction::about, responder},
            {"Update Brindlow…", "", command, MenuAction::update, controller},
            sep,
            {"Settings…", ",", command, MenuAction::settings, controller},
            {"Open at Login", "", command, MenuAction::openAtLogin, controller},
            sep,
            {"Hide Brindlow", "h", command, MenuAction::hide, responder},
            {"Hide Others", "h", command | option, MenuAction::hideOthers, responder},
            {"Show All", "", command, MenuAction::showAll, responder},
            sep,
            {"Quit Brindlow", "q", command, MenuAction::quit, responder},
        },
        {
            {"New Email", "n", command, MenuAction::newEmail, controller},
            {"Open in Browser", "o", command | shift, MenuAction::openInBrowser, controller},
            sep,
            {"Close Window", "w", command, MenuAction::closeWindow, responder},
        },
        {
            {"Undo", "z", command, MenuAction::undo, responder},
            {"Redo", "z", command | shift, MenuAction::redo, responder},
            sep,
            {"Cut", "x", command, MenuAction::cut, responder},
            {"Copy", "c", command, MenuAction::copy, responder},
            {"Paste", "v", command, MenuAction::paste, responder},
            {"Paste and Match Style", "v", command | option | shift, MenuAction::pasteAndMatchStyle, responder},
            {"Select All", "a", command, MenuAction::selectAll, responder},
        },
        {
            {"Reload", "r", command, MenuAction::reload, controller},
            sep,
            {"Actual Size", "0", command, MenuAction::actualSize, controller},
            {"Zoom In", "+", command, MenuAction::zoomIn, controller},
            {"Zoom Out", "-", command, MenuAction::zoomOut, controller},
            sep,
            {"Enter Full Screen", "f", command | control, MenuAction::fullScreen, responder},
        },
        {
            {"Minimize", "m", command, MenuAction::minimize, responder},
            {"Zoom", "", command, MenuAction::zoom, responder},
            sep,
            {"Brindlow", "1", command, MenuAction::showWindow, controller},
        },
    };

    // The sizes must agree before the loops start, because they index the menu and the table by
    // the same positions.
    ASSERT_EQ(menu().submenus.size(), expected.size());
    for (std::size_t s = 0; s < expected.size(); ++s) {
        const auto& items = menu().submenus[s].items;
        ASSERT_EQ(items.size(), expected[s].size()) << menu().submenus[s].title;
        for (std::size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(menu().submenus[s].title + " item " + std::to_string(i + 1));
            const auto& row = expected[s][i];
            EXPECT_EQ(items[i].separator, row.title.empty());
            if (items[i].separator) continue;
            EXPECT_EQ(items[i].title, row.title);
            EXPECT_EQ(items[i].key, row.key);
            // Items without a key still carry command, so the table lists it for them too.
            EXPECT_EQ(items[i].modifiers, row.modifiers);
            EXPECT_EQ(items[i].action, row.action);
            EXPECT_EQ(items[i].target, row.target);
            // Items aimed at the controller carry a callback to run; those for the first responder
            // must have none.
            EXPECT_EQ(static_cast<bool>(items[i].run), row.target == controller);
        }
    }
}

TEST_F(MainMenuTest, UpdateItemStartsHiddenAndBothKeptItemsAreLive) {
    // The controller must hold the same item objects that stand in the menu; otherwise hiding or
    // checking its own would not show there.
    EXPECT_EQ(app->update()->updateItem().get(), sim.app.item(MenuAction::update));
    EXPECT_EQ(app->loginItem().get(), sim.app.item(MenuAction::openAtLogin));
    ASSERT_TRUE(app->update()->updateItem());
    EXPECT_TRUE(app->update()->updateItem()->hidden());
    EXPECT_EQ(sim.app.item(MenuAction::update)->title, "Update Brindlow…");
    EXPECT_EQ(sim.app.item(MenuAction::openAtLogin)->title, "Open at Login");
}

TEST_F(MainMenuTest, ShowWindowBringsTheHiddenWindowBack) {
    // Closing hides the window and does not destroy it, so the command has something to bring
    // back.
    mainWindow().userCloses();
    ASSERT_FALSE(mainWindow().visible);

    EXPECT_TRUE(sim.app.choose("Brindlow"));

    EXPECT_TRUE(mainWindow().visible);
    EXPECT_TRUE(mainWindow().key);
    EXPECT_TRUE(sim.app.active);
}

struct CommandCase {
    const char* title;
    std::function<void()> check;  // what choosing the item did
};

TEST_F(MainMenuTest, EveryOwnItemDoesItsCommand) {
    BRINDLOW_REQUIRE_NODE();
    const CommandCase cases[] = {
        {"Settings…", [this] { EXPECT_EQ(routedInPage(), std::vector<std::string>{"/mail/#/settings"}); }},
        {"New Email", [this] { EXPECT_EQ(routedInPage(), std::vector<std::string>{"/mail/#/new"}); }},
        {"Open in Browser",
         [this] {
             // Guards opened[0]. A failed ASSERT leaves this lambda only, and the loop goes on
             // with the next case.
             ASSERT_EQ(sim.opener.opened.size(), 1U);
             EXPECT_EQ(sim.opener.opened[0].absoluteString(), "https://app.example.com/mail/");
         }},
        {"Reload", [this] { EXPECT_EQ(page().reloads, 1); }},
        {"Zoom In", [this] { EXPECT_DOUBLE_EQ(page().zoom, 1.1); }},
        {"Zoom Out", [this] { EXPECT_DOUBLE_EQ(page().zoom, 0.9); }},
        {"Actual Size", [this] { EXPECT_DOUBLE_EQ(page().zoom, 1.0); }},
        {"Open at Login", [this] { EXPECT_FALSE(app->loginItem()->checked()); }},
        {"Brindlow",
         [this] {
             EXPECT_TRUE(mainWindow().visible);
             EXPECT_TRUE(sim.app.active);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // MailView::open() runs the routing script only while the page shows a local address that
        // is not a company's; elsewhere it loads an address instead, and routedInPage() would find
        // no path.
        page().show("https://app.example.com/mail/");
        // Drops what earlier cases recorded, so that the checks see the effect of one choice.
        page().scripts.clear();
        page().reloads = 0;
        sim.opener.opened.clear();
        // Starts enabled so that choosing the item turns it off, which its check expects.
        sim.loginItem.current = LoginItemStatus::enabled;
        // Closed and inactive, so the "Brindlow" case cannot pass on a window that was already in
        // front.
        mainWindow().userCloses();
        sim.app.active = false;
        // From 1.0 one step gives 1.1 or 0.9. Actual Size starts at 1.7, as from 1.0 it would pass
        // without doing anything.
        page().zoom = std::string(c.title) == "Actual Size" ? 1.7 : 1.0;

        ASSERT_TRUE(sim.app.choose(c.title));

        c.check();
    }
}

TEST_F(MainMenuTest, ItemsDoNothingOnceTheControllerIsGone) {
    // A copy of the callback taken while the controller lives. Run after the reset, it must notice
    // that the controller is gone and open nothing.
    const auto run = sim.app.find("Open in Browser")->run;
    app.reset();

    run();

    EXPECT_TRUE(sim.opener.opened.empty());
}

}  // namespace
}  // namespace brindlow
