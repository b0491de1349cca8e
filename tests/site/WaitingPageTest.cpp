/*
 * Checks the HTML of the page shown while the user signs in elsewhere. Two tests take the page as
 * text and count how often an exact piece occurs, so a missing piece and a doubled one both fail.
 * The last test cuts the script out of the page and runs it under Node with a simulated window and
 * clock, because how long the copied message stays can't be read from the text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "site/WaitingPage.h"
#include "web/NodeScript.h"

namespace brindlow::SiteDoor {
namespace {

// After a match the search goes on behind it, so matches don't overlap: "aa" is found once in
// "aaa". The part must not be empty, because the search would then stay at one place and never
// end.
std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

TEST(SiteDoorEscaped, ReplacesTheFiveHtmlSpecialCharacters)
{
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    // An ampersand that escaping itself adds must not be escaped again: "<" has to give "&lt;",
    // not "&amp;lt;". One that was in the input is plain text even where it begins an entity, so
    // "&lt;" does give "&amp;lt;".
    const Case cases[] = {
        {"all five in place", R"(a&b"c'd<e>f)", "a&amp;b&quot;c&#39;d&lt;e&gt;f"},
        {"existing entity escaped again", "&lt;", "&amp;lt;"},
        {"repeated", "<<&&", "&lt;&lt;&amp;&amp;"},
        {"plain text unchanged", "Example 2 (beta)", "Example 2 (beta)"},
        {"non-ASCII unchanged", "Navigateur \u00b7 \u00e9t\u00e9", "Navigateur \u00b7 \u00e9t\u00e9"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(escaped(c.text), c.expected);
    }
}

TEST(SiteDoorWaitingPage, ShowsItsTextsAndWiresItsButtons)
{
    const std::string page = waitingPage(std::string("Example"));
    // The accent colour is listed twice with different values, one for each colour scheme. "Link
    // copied" is searched with its quotes, which finds the string in the script.
    for (const char* part : {
             "<!doctype html>", "<html lang=\"en\">", "<meta charset=\"utf-8\">", "<title>Sign in \u00b7 Brindlow</title>",
             "color-scheme: light dark;", "@media (prefers-color-scheme: dark)", "--accent: #2e129e;", "--accent: #b0a3ff;",
             "@media (prefers-reduced-motion: reduce)", "-webkit-user-select: none;",
             "<button class=\"back\" onclick=\"say('cancel')\">\u2039 Back</button>",
             "<div class=\"dots\" aria-hidden=\"true\">", "<h1>Continue in your browser</h1>",
             "<button id=\"copy\" onclick=\"say('copy')\">Copy link for another browser</button>",
             "webkit.messageHandlers.signIn.postMessage(what);", "\"Link copied\"",
         }) {
        EXPECT_EQ(occurrences(page, part), 1u) << part;
    }
    EXPECT_TRUE(page.ends_with("</html>\n"));
}

TEST(SiteDoorWaitingPage, BrowserNameAtBothPlaces)
{
    struct Case {
        const char* name;
        std::optional<std::string> browser;
        std::string shown;
    };
    const Case cases[] = {
        {"no name", std::nullopt, "your browser"},
        {"a name", "Example", "Example"},
        {"markup in the name", "</p><script>alert('x')</script>", "&lt;/p&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
        {"ampersand and quotes", "Tom & \"Jerry\"", "Tom &amp; &quot;Jerry&quot;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page = waitingPage(c.browser);
        // The sentence and the button are searched as one piece, so a single match proves that the
        // name stands in both places, escaped in both.
        EXPECT_EQ(occurrences(page, "<p>We opened the sign-in page in " + c.shown +
                                        ". Finish there and Brindlow opens right here.</p>\n"
                                        "<button class=\"go\" onclick=\"say('open')\">Open " + c.shown + " again</button>"),
                  1u);
        // The page has one script of its own. A name put in unescaped, as in the markup case,
        // would make this two.
        EXPECT_EQ(occurrences(page, "<script>"), 1u);
        EXPECT_EQ(occurrences(page, "<p>"), 1u);
    }
}

TEST(SiteDoorWaitingPage, CopyLinkStaysTwoSecondsAfterTheLastPress)
{
    BRINDLOW_REQUIRE_NODE();
    const std::string page = waitingPage(std::nullopt);
    const auto begin = page.find("<script>\n");
    const auto end = page.find("</script>");
    // Both tags must be there before the cut: with npos in the sum, substr would start at a
    // meaningless place.
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // The 9 is the length of the opening tag with its line break, so the cut holds the script
    // alone.
    const std::string script = page.substr(begin + 9, end - begin - 9);

    // A stand-in for the page's window: the message channel, the copy button and a clock that only
    // moves when the test says so.
    const std::string harness = R"(
const posted = [];
globalThis.webkit = { messageHandlers: { signIn: { postMessage: (what) => posted.push(what) } } };
const copy = { textContent: "Copy link for another browser" };
globalThis.document = { getElementById: (id) => (id === "copy" ? copy : null) };
let clock = 0, nextTimer = 1, timers = [];
globalThis.setTimeout = (run, ms) => { timers.push({ id: nextTimer, at: clock + ms, run }); return nextTimer++; };
globalThis.clearTimeout = (id) => { timers = timers.filter((t) => t.id !== id); };
function advance(to) {
  for (;;) {
    timers.sort((a, b) => a.at - b.at);
    if (!timers.length || timers[0].at > to) break;
    const due = timers.shift();
    clock = due.at;
    due.run();
  }
  clock = to;
}
)" + script + R"(
const seen = [];
say("copy"); seen.push(copy.textContent);
advance(1500); say("copy");
advance(3000); seen.push(copy.textContent);
advance(3499); seen.push(copy.textContent);
advance(3500); seen.push(copy.textContent);
say("open"); say("cancel");
seen.push(copy.textContent);
console.log(JSON.stringify({ posted, seen, pending: timers.length }));
)";
    // The first press at 0 ms would restore the button's text at 2000, but the press at 1500 moves
    // that to 3500. So the texts seen at 3000 and 3499 are still the copied message, and at 3500
    // the old one is back. Nothing pending at the end means that the first timer was cleared and
    // that the other two buttons started none.
    EXPECT_EQ(test::runNode(harness),
              R"({"posted":["copy","copy","open","cancel"],)"
              R"("seen":["Link copied","Link copied","Link copied","Copy link for another browser","Copy link for another browser"],)"
              R"("pending":0})"
              "\n");
}

}  // namespace
}  // namespace brindlow::SiteDoor
