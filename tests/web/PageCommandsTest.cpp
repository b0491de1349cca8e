/*
 * Checks the menu item that copies an email's ID, and the go and open commands, against a
 * simulated page that records its loads and the scripts run in it. A command should either load an
 * address, which loaded() lists, or route inside the page by a script, which routedInPage() runs
 * in node to see what it asks for. For go, and for open without a company, the outcome depends on
 * the address shown, so the tables set it before each command.
 */
#include <gtest/gtest.h>

#include "web/MainViewFixture.h"
#include "web/NodeScript.h"

namespace brindlow::test {
namespace {

using PageCommands = MainView;

std::vector<std::string> loaded(const sim::SimWebView& view) {
    std::vector<std::string> addresses;
    for (const auto& request : view.loads) addresses.push_back(request.url.absoluteString());
    return addresses;
}

TEST_F(PageCommands, MenuIsTheEnginesAloneWithoutAnEmailUnderThePointer) {
    EXPECT_TRUE(page().openContextMenu().empty());
}

// The message from a company site's frame has to come before the menu is opened, because it
// supplies the ID that makes the item appear.
TEST_F(PageCommands, CopyEmailIdComesFirstWithASeparatorBelow) {
    page().postMessage("emailFrame", "98765", sim::subFrame("https", "acme.example.net"));
    const auto items = page().openContextMenu();
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(items[0].title, "Copy email ID");
    EXPECT_EQ(items[0].key, "");
    EXPECT_EQ(items[0].action, MenuAction::copyEmailId);
    EXPECT_EQ(items[0].target, MenuTarget::controller);
    EXPECT_FALSE(items[0].separator);
    EXPECT_TRUE(items[1].separator);
}

TEST_F(PageCommands, CopyEmailIdPutsExactlyTheIdOnThePasteboardAndTellsEveryFrame) {
    page().postMessage("emailFrame", "98765", sim::subFrame("https", "acme.example.net"));
    const auto items = page().openContextMenu();
    ASSERT_FALSE(items.empty());
    items[0].run();
    // The whole history is compared, so a second write to the pasteboard would fail as well.
    EXPECT_EQ(sim.pasteboard.history, std::vector<std::string>{"98765"});
    ASSERT_EQ(page().scripts.size(), 1U);
    // Placed after the checks that need no script engine, so the pasteboard and the number of
    // scripts are tested even where node is missing.
    BRINDLOW_REQUIRE_NODE();
    // Each window gets an event object of its own. The third went to the frame that refuses
    // events, so the last frame receives number 4, which also shows that a refusal does not stop
    // the loop.
    EXPECT_EQ(test::eventsInFramePage(page().scripts[0]),
              "top:email-id-copied:1 one:email-id-copied:2 two:email-id-copied:4");
}

TEST_F(PageCommands, MenuItemDoesNothingOnceTheControllerIsGone) {
    page().postMessage("emailFrame", "98765", sim::subFrame("https", "acme.example.net"));
    const auto items = page().openContextMenu();
    // The items are held by the test and outlive the controller, so running one must cope with the
    // controller being gone.
    web.reset();
    items[0].run();
    EXPECT_TRUE(sim.pasteboard.history.empty());
}

TEST_F(PageCommands, CommandsBringTheWindowForwardAndActivateTheApp) {
    web->go("#/new");
    EXPECT_TRUE(window().isKey());
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(sim.app.activations, 1);
    web->open("/chat/");
    web->open("/chat/", "a");
    // One activation came from go, and each of the two forms of open adds one more.
    EXPECT_EQ(sim.app.activations, 3);
}

// A row sets at most one of load and route; with both absent the command must do nothing.
struct PlaceCase {
    const char* name;
    std::optional<std::string> shown;
    std::string path;
    std::optional<std::string> load;   // the address loaded, if any
    std::optional<std::string> route;  // the path routed inside the page, if any
};

// What the page was asked to route to, as the page itself reads the scripts run in it.
std::vector<std::string> routedInPage(const sim::SimWebView& view) {
    if (view.scripts.empty()) return {};
    // A failed script becomes a visible entry, so it cannot pass for a page that was asked for
    // nothing.
    return test::pathsRoutedInPage(view.scripts, "https://app.example.com").value_or(std::vector<std::string>{"(a script failed)"});
}

// Both lists are compared whole, so a load where routing was expected fails, and so does a command
// that acts twice.
void expectPlace(const PlaceCase& c, const sim::SimWebView& view) {
    EXPECT_EQ(loaded(view), c.load ? std::vector<std::string>{*c.load} : std::vector<std::string>{}) << c.name;
    EXPECT_EQ(routedInPage(view), c.route ? std::vector<std::string>{*c.route} : std::vector<std::string>{})
        << c.name;
}

TEST_F(PageCommands, GoPrefersTheCompanySiteThenThePagesOwnRoutingThenTheHomeAddress) {
    BRINDLOW_REQUIRE_NODE();
    const PlaceCase cases[] = {
        {"home page routes in place", "https://app.example.com/mail/", "#/new", std::nullopt, "/mail/#/new"},
        {"company site loads the company's mail place", "https://acme.example.net/inbox", "#/new",
         "https://example.net/acme/mail/#/new", std::nullopt},
        {"company on the bare domain", "https://example.net/acme/chat", "#/settings",
         "https://example.net/acme/mail/#/settings", std::nullopt},
        {"reserved first segment routes in place", "https://example.net/mail/7", "#/new", std::nullopt, "/mail/#/new"},
        {"outside page loads the home address's place", "https://elsewhere.example.org/", "#/new",
         "https://app.example.com/mail/#/new", std::nullopt},
        {"error page loads the home address's place", "about:blank", "#/new", "https://app.example.com/mail/#/new",
         std::nullopt},
        {"nothing shown", std::nullopt, "#/new", "https://app.example.com/mail/#/new", std::nullopt},
        {"text that forms no address on a company site routes", "https://acme.example.net/inbox", "#/search?q=a b",
         std::nullopt, "/mail/#/search?q=a b"},
        {"text that forms no address outside loads nothing", "https://elsewhere.example.org/", "#/search?q=a b",
         std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        page().loads.clear();
        page().scripts.clear();
        page().show(c.shown ? Url::parse(*c.shown) : std::nullopt);
        web->go(c.path);
        expectPlace(c, page());
    }
}

TEST_F(PageCommands, OpenTakesAnyPlaceOfTheApp) {
    BRINDLOW_REQUIRE_NODE();
    // These characters would break or change a script if pasted in unescaped. The path is compared
    // after node has read it, so it must arrive exactly as given.
    const std::string awkward = "/mail/#/search?q=\"a\\b\"\nline two \xC3\xA9";
    const PlaceCase cases[] = {
        {"home page routes in place", "https://app.example.com/", "/chat/", std::nullopt, "/chat/"},
        {"path given without a slash routes as given", "https://app.example.com/", "chat/", std::nullopt, "chat/"},
        {"company site", "https://acme.example.net/inbox", "/chat/", "https://example.net/acme/chat/", std::nullopt},
        {"outside page", "https://elsewhere.example.org/", "/chat/", "https://app.example.com/chat/", std::nullopt},
        {"several leading slashes", "https://elsewhere.example.org/", "///chat/", "https://app.example.com/chat/",
         std::nullopt},
        {"quote, backslash, line break and non-ASCII reach the page", "https://app.example.com/", awkward, std::nullopt,
         awkward},
        {"an address given as a path loads nothing", "https://elsewhere.example.org/", "https://elsewhere.example.org/x",
         std::nullopt, std::nullopt},
        {"a script address given as a path loads nothing", "about:blank", "javascript:alert(1)", std::nullopt,
         std::nullopt},
        {"a network-path given as a path stays on the home site", "about:blank", "//elsewhere.example.org/x",
         "https://app.example.com/elsewhere.example.org/x", std::nullopt},
    };
    // Both records are emptied for each row, because the simulated page is shared and expectPlace
    // compares everything it holds.
    for (const auto& c : cases) {
        page().loads.clear();
        page().scripts.clear();
        page().show(c.shown ? Url::parse(*c.shown) : std::nullopt);
        web->open(c.path);
        expectPlace(c, page());
    }
}

struct CompanyCase {
    const char* name;
    std::string company;
    std::string path;
    std::optional<std::string> load;
};

// The company must be a valid name and the path must start with exactly one slash, otherwise
// nothing loads. The word "mail" is accepted here, although as the first segment of a shown
// address it is not read as a company.
TEST_F(PageCommands, OpenInACompanyLoadsItsPlaceOnTheBareDomain) {
    const CompanyCase cases[] = {
        {"valid company", "acme", "/chat/", "https://example.net/acme/chat/"},
        {"company with hyphens", "big--co", "/mail/7", "https://example.net/big--co/mail/7"},
        {"reserved word is still a valid name", "mail", "/chat/", "https://example.net/mail/chat/"},
        {"too short", "a", "/chat/", std::nullopt},
        {"upper case", "Acme", "/chat/", std::nullopt},
        {"a name that would change the host", "acme.evil", "/chat/", std::nullopt},
        {"path without a leading slash", "acme", "chat/", std::nullopt},
        {"path starting with two slashes", "acme", "//elsewhere.example.org/", std::nullopt},
        {"path that forms no address", "acme", "/a b", std::nullopt},
    };
    for (const auto& c : cases) {
        page().loads.clear();
        // With the home page shown, open without a company would route by a script. The empty
        // script list therefore proves that naming a company always leads to a load or to nothing.
        page().show("https://app.example.com/");
        web->open(c.path, c.company);
        EXPECT_EQ(loaded(page()), c.load ? std::vector<std::string>{*c.load} : std::vector<std::string>{}) << c.name;
        EXPECT_TRUE(page().scripts.empty()) << c.name;
    }
}

}  // namespace
}  // namespace brindlow::test
