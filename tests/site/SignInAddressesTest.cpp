/*
 * Pins down the address rules around signing in: which page becomes a sign-in address, which
 * cookie names the company, and what is read from the callbacks that come back under the app's own
 * scheme. Each table test parses its addresses with url(), calls one function and compares the
 * answer, with text() turning address results into strings. An absent result means refusal, except
 * that connected() answers an unusable place with the home address. The constants at the top are
 * shared by the tests, so changing one shifts many expected values.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "site/SignInAddresses.h"

namespace brindlow::SiteDoor {
namespace {

// Passed to loginURL and swapAt as the company-site domain. Both accept this bare host and refuse
// a host below it such as acme.example.net.
const std::string domain = "example.net";
const std::string challenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";
// 43 characters long, the length signedIn insists on. The rows for 42 and 44 characters are cut
// from or added to this string, so its length must stay as it is.
const std::string ticket = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
const Instant now{1'700'000'000};
// Ends in a slash, so expected addresses append a path without its leading one: homeText +
// "mail/42".
const std::string homeText = "https://app.example.com/";

// Returns a value, so it cannot use a fatal ASSERT. A text that does not parse is recorded as a
// failure and about:blank stands in, letting the remaining rows run. The argument of value_or is
// evaluated on every call, so about:blank itself has to parse.
Url url(const std::string& text)
{
    auto parsed = Url::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(*Url::parse("about:blank"));
}

Url home()
{
    return url(homeText);
}

// Secure, on the root path and without expiry, so with the default domain only the value decides
// whether companyCookie takes it.
Cookie companyCookieOf(std::string value, std::string cookieDomain = "app.example.com")
{
    return Cookie{"brindlow_company", std::move(value), std::move(cookieDomain), "/", true, std::nullopt};
}

// Works on its own copy, so the shared good cookie stays intact between rows. The change is a
// plain function pointer, which a lambda converts to only if it captures nothing; the rows can
// still use now because it lives at namespace scope.
Cookie changed(Cookie cookie, void (*change)(Cookie&))
{
    change(cookie);
    return cookie;
}

// Keeps an absent address absent instead of turning it into an empty string, so a refusal cannot
// be mistaken for a result.
std::optional<std::string> text(const std::optional<Url>& address)
{
    if (!address) return std::nullopt;
    return address->absoluteString();
}

TEST(SiteDoorLoginURL, SignInAddressFromPageAndCookies)
{
    const std::string login = "https://app.example.com/door/login";
    const Cookie good = companyCookieOf("00000000000000aa");
    struct Case {
        const char* name;
        std::string page;
        std::vector<Cookie> cookies;
        std::optional<std::string> expected;
    };
    // The app item always comes first, then the page's kept items in their order, then the
    // cookie's company if the page has no company item. For ?signup=1&ref=2 that gives app,
    // signup=1 and the company, with ref dropped. A company item without a value still keeps the
    // cookie out. The good cookie belongs to the home host yet also serves a page on example.net,
    // so it is judged against home and not against the page. A written port is refused even when
    // it is 443, the https default.
    const Case cases[] = {
        {"company item kept, others dropped, no cookie consulted", login + "?company=0123456789abcdef&next=/x", {good},
         login + "?app=" + challenge + "&company=0123456789abcdef"},
        {"company cookie added when the page names none", login, {good}, login + "?app=" + challenge + "&company=00000000000000aa"},
        {"no cookie, no company", login, {}, login + "?app=" + challenge},
        {"items keep their order", login + "?invite=1&signup=2", {}, login + "?app=" + challenge + "&invite=1&signup=2"},
        {"duplicates and items without value kept", login + "?join&company=a&other=&company=b&x=1", {good},
         login + "?app=" + challenge + "&join&company=a&other=&company=b"},
        {"company item without a value still names the company", login + "?company", {good},
         login + "?app=" + challenge + "&company"},
        {"cookie follows the kept items", login + "?signup=1&ref=2", {good},
         login + "?app=" + challenge + "&signup=1&company=00000000000000aa"},
        {"values re-encoded", login + "?invite=a%20b%26c", {}, login + "?app=" + challenge + "&invite=a%20b%26c"},
        {"bare company-site domain", "https://example.net/door/login", {good}, login + "?app=" + challenge + "&company=00000000000000aa"},
        {"trailing slash", login + "/", {}, login + "?app=" + challenge},
        {"company host refused", "https://acme.example.net/door/login", {}, std::nullopt},
        {"bare domain with a port refused", "https://example.net:443/door/login", {}, std::nullopt},
        {"bare domain over http refused", "http://example.net/door/login", {}, std::nullopt},
        {"home over http refused", "http://app.example.com/door/login", {}, std::nullopt},
        {"home with a written port refused", "https://app.example.com:443/door/login", {}, std::nullopt},
        {"other path refused", login + "2", {}, std::nullopt},
        {"sign-in path below refused", login + "/x", {}, std::nullopt},
        {"elsewhere refused", "https://elsewhere.example/door/login", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(loginURL(url(c.page), home(), c.cookies, challenge, domain, now)), c.expected);
    }
}

TEST(SiteDoorCompanyCookie, OnlyALiveSecureRootCookieOfTheHomeHost)
{
    const Cookie good = companyCookieOf("00000000000000aa");
    struct Case {
        const char* name;
        std::vector<Cookie> cookies;
        std::optional<std::string> expected;
    };
    // Outer dots are trimmed from the domain and the rest must equal the home host exactly, case
    // included, so neither a parent domain nor APP.example.com passes. The value must be sixteen
    // lower-case hex digits. A cookie that fails is skipped rather than ending the search: in the
    // last row the upper-case value is passed over and the second cookie wins over the equally
    // valid third.
    const Case cases[] = {
        {"qualifying", {good}, "00000000000000aa"},
        {"leading dot trimmed", {companyCookieOf("00000000000000aa", ".app.example.com")}, "00000000000000aa"},
        {"all outer dots trimmed", {companyCookieOf("00000000000000aa", "..app.example.com..")}, "00000000000000aa"},
        {"parent domain", {companyCookieOf("00000000000000aa", "example.com")}, std::nullopt},
        {"domain in other case", {companyCookieOf("00000000000000aa", "APP.example.com")}, std::nullopt},
        {"dots only", {companyCookieOf("00000000000000aa", "..")}, std::nullopt},
        {"other name", {changed(good, [](Cookie& c) { c.name = "brindlow_Company"; })}, std::nullopt},
        {"path /x", {changed(good, [](Cookie& c) { c.path = "/x"; })}, std::nullopt},
        {"not secure", {changed(good, [](Cookie& c) { c.secure = false; })}, std::nullopt},
        {"expiring at now", {changed(good, [](Cookie& c) { c.expiry = now; })}, std::nullopt},
        {"expiring later", {changed(good, [](Cookie& c) { c.expiry = now + 1; })}, "00000000000000aa"},
        {"upper-case hex", {companyCookieOf("00000000000000AA")}, std::nullopt},
        {"fifteen digits", {companyCookieOf("00000000000000a")}, std::nullopt},
        {"first that passes wins", {companyCookieOf("00000000000000AA"), companyCookieOf("00000000000000bb"), good},
         "00000000000000bb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(companyCookie(c.cookies, home(), now), c.expected);
    }
}

TEST(SiteDoorSignedIn, OnlyAnExactCallbackGivesTicketAndCompany)
{
    const std::string company = "0123456789abcdef";
    const std::string good = "brindlow://signed-in?ticket=" + ticket + "&company=" + company;
    const SignInTicket pair{ticket, company};
    struct Case {
        const char* name;
        std::string url;
        std::optional<SignInTicket> expected;
    };
    // Order of items is free, but ticket and company must each appear once, at may appear at most
    // once, and another item refuses the callback. The value of at is not judged here; swapAt does
    // that. Rows with a bad character use ticket.substr(1), 42 characters, plus one more, so the
    // length is right again and the character alone is at fault. Writing the + as %2B does not get
    // it through.
    const Case cases[] = {
        {"without at", good, pair},
        {"with at", good + "&at=https://example.net", pair},
        {"at of any value", good + "&at=elsewhere", pair},
        {"items in another order", "brindlow://signed-in?company=" + company + "&ticket=" + ticket, pair},
        {"extra item", good + "&next=1", std::nullopt},
        {"two tickets", good + "&ticket=" + ticket, std::nullopt},
        {"two companies", good + "&company=" + company, std::nullopt},
        {"two at items", good + "&at=https://example.net&at=https://example.net", std::nullopt},
        {"42-character ticket", "brindlow://signed-in?ticket=" + ticket.substr(1) + "&company=" + company, std::nullopt},
        {"44-character ticket", "brindlow://signed-in?ticket=" + ticket + "x&company=" + company, std::nullopt},
        {"ticket with +", "brindlow://signed-in?ticket=+" + ticket.substr(1) + "&company=" + company, std::nullopt},
        {"ticket with =", "brindlow://signed-in?ticket=" + ticket.substr(1) + "=&company=" + company, std::nullopt},
        {"ticket that decodes to a +", "brindlow://signed-in?ticket=%2B" + ticket.substr(1) + "&company=" + company, std::nullopt},
        {"ticket without value", "brindlow://signed-in?ticket&company=" + company, std::nullopt},
        {"no ticket", "brindlow://signed-in?company=" + company, std::nullopt},
        {"upper-case company", "brindlow://signed-in?ticket=" + ticket + "&company=0123456789ABCDEF", std::nullopt},
        {"company without value", "brindlow://signed-in?ticket=" + ticket + "&company", std::nullopt},
        {"no company", "brindlow://signed-in?ticket=" + ticket, std::nullopt},
        {"no query", "brindlow://signed-in", std::nullopt},
        {"empty query", "brindlow://signed-in?", std::nullopt},
        {"path after the host", "brindlow://signed-in/?ticket=" + ticket + "&company=" + company, std::nullopt},
        {"other host", "brindlow://connected?ticket=" + ticket + "&company=" + company, std::nullopt},
        {"host in other case", "brindlow://Signed-In?ticket=" + ticket + "&company=" + company, std::nullopt},
        {"scheme in other case", "Brindlow://signed-in?ticket=" + ticket + "&company=" + company, std::nullopt},
        {"https", "https://signed-in?ticket=" + ticket + "&company=" + company, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(signedIn(url(c.url)), c.expected);
    }
}

TEST(SiteDoorSwapAt, OnlyTheBareCompanySiteDomain)
{
    const std::string callback = "brindlow://signed-in?ticket=" + ticket + "&company=0123456789abcdef";
    struct Case {
        const char* name;
        std::string url;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"bare domain", callback + "&at=https://example.net", "https://example.net/"},
        {"encoded bare domain", callback + "&at=https%3A%2F%2Fexample.net", "https://example.net/"},
        {"trailing slash", callback + "&at=https://example.net/", std::nullopt},
        {"company host", callback + "&at=https://acme.example.net", std::nullopt},
        {"other case", callback + "&at=https://Example.net", std::nullopt},
        {"http", callback + "&at=http://example.net", std::nullopt},
        {"two at items", callback + "&at=https://example.net&at=https://example.net", std::nullopt},
        {"at without value", callback + "&at", std::nullopt},
        {"no at", callback, std::nullopt},
        {"no query", "brindlow://signed-in", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(swapAt(url(c.url), domain)), c.expected);
    }
}

TEST(SiteDoorConnected, ReturnsToASafePlaceOnTheHomeOrigin)
{
    struct Case {
        const char* name;
        std::string url;
        std::optional<std::string> expected;
    };
    // The first to item is decoded once and then judged, and a failing place gives home instead of
    // a refusal. So %2Fmail%2F42%3Ftab%3D1%23top becomes /mail/42?tab=1#top, while /a%2541 becomes
    // /a%41 and fails because a percent sign is left. The door is barred as the first non-empty
    // segment in either case, but allowed further down. Dots matter only as a whole segment:
    // /a/../b fails and a..b.pdf passes. Backslash is refused; browsers read it as a slash in web
    // addresses.
    const Case cases[] = {
        {"place with query and fragment", "brindlow://connected?to=%2Fmail%2F42%3Ftab%3D1%23top", homeText + "mail/42?tab=1#top"},
        {"place written plainly", "brindlow://connected?to=/mail/42", homeText + "mail/42"},
        {"any path of the callback", "brindlow://connected/x/y?to=/tasks", homeText + "tasks"},
        {"first to wins", "brindlow://connected?to=/a&to=/b", homeText + "a"},
        {"first to without value gives home", "brindlow://connected?to&to=/b", homeText},
        {"no to", "brindlow://connected?x=/mail", homeText},
        {"no query", "brindlow://connected", homeText},
        {"root", "brindlow://connected?to=/", homeText},
        {"relative", "brindlow://connected?to=mail/42", homeText},
        {"network path", "brindlow://connected?to=//evil.example/x", homeText},
        {"sign-in page", "brindlow://connected?to=/door/login", homeText},
        {"door in capitals", "brindlow://connected?to=/Door/x", homeText},
        {"door after empty segments", "brindlow://connected?to=/%2Fdoor", homeText},
        {"door as a later segment is fine", "brindlow://connected?to=/a/door", homeText + "a/door"},
        {"dot-dot", "brindlow://connected?to=/a/../b", homeText},
        {"dot", "brindlow://connected?to=/a/./b", homeText},
        {"space", "brindlow://connected?to=/a%20b", homeText},
        {"percent in the decoded place", "brindlow://connected?to=/a%2541", homeText},
        {"non-ASCII", "brindlow://connected?to=/caf%C3%A9", homeText},
        {"backslash", "brindlow://connected?to=/%5Cevil.example", homeText},
        {"absolute address", "brindlow://connected?to=https://evil.example/", homeText},
        {"script", "brindlow://connected?to=javascript:alert(1)", homeText},
        {"query that does not resolve", "brindlow://connected?to=/mail%3Fq%3Da%20b", homeText},
        {"dots inside a segment are fine", "brindlow://connected?to=/files/a..b.pdf", homeText + "files/a..b.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(connected(url(c.url), home())), c.expected);
    }
}

// A callback of another kind gives no address at all, which lets a caller tell it from a connect
// callback whose place was unusable. The last row lacks the two slashes, so connected is not its
// host.
TEST(SiteDoorConnected, OnlyConnectCallbacks)
{
    for (const char* other : {"brindlow://signed-in?to=/mail", "https://connected?to=/mail", "brindlow://Connected?to=/mail",
                              "brindlow:connected?to=/mail"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(connected(url(other), home()));
    }
}

}  // namespace
}  // namespace brindlow::SiteDoor
