/*
 * Pins down which cookies cookieHeader picks for an address and the text it joins them into. The
 * first test walks a table: an address goes through Url::parse, then cookieHeader gets the row's
 * cookies, the parsed address and a fixed moment, and the answer is compared with the expected
 * text. An absent answer means that no cookie applied and is kept apart from an empty string. The
 * second test leaves the moment out, so its outcome depends on the real clock.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "site/CookieHeader.h"

namespace brindlow::SiteDoor {
namespace {

// Seconds since 1970, fixed so that the expiry rows give the same answer on whatever day they run.
// Rows place an expiry at this value, one second before it and a millisecond after it.
const Instant now{1'700'000'000};

// The value is fixed at "1", so an applying cookie named a shows up as a=1. Without an expiry it
// is a session cookie. Rows that need another value build Cookie directly.
Cookie cookie(std::string name, std::string domain, std::string path = "/", bool secure = false,
              std::optional<Instant> expiry = std::nullopt)
{
    return Cookie{std::move(name), "1", std::move(domain), std::move(path), secure, expiry};
}

TEST(SiteDoorCookieHeader, WhichCookiesApplyToAnAddress)
{
    struct Case {
        const char* name;
        std::string url;
        std::vector<Cookie> cookies;
        std::optional<std::string> expected;
    };
    // A leading dot in a cookie's domain opens it to sub-domains: .example.com matches
    // mail.example.com but not badexample.com, since the match must begin at a label boundary.
    // Without the dot the host must be the same. Paths work alike: /mail covers /mail and /mail/7
    // but not /mailbox. An expiry equal to now already counts as expired. Chosen cookies keep
    // their list order, duplicates included.
    const Case cases[] = {
        {"empty list", "https://example.com/", {}, std::nullopt},
        {"nothing applies is absent, not empty", "https://example.com/", {cookie("a", "other.com")}, std::nullopt},
        {"domain cookie on its own host", "https://example.com/", {cookie("a", ".example.com")}, "a=1"},
        {"domain cookie on a sub-domain", "https://mail.example.com/", {cookie("a", ".example.com")}, "a=1"},
        {"domain cookie, host upper case", "https://EXAMPLE.COM/", {cookie("a", ".example.com")}, "a=1"},
        {"domain cookie, domain upper case", "https://mail.example.com/", {cookie("a", ".Example.COM")}, "a=1"},
        {"domain cookie, lookalike host", "https://badexample.com/", {cookie("a", ".example.com")}, std::nullopt},
        {"host cookie on its host", "https://example.com/", {cookie("a", "example.com")}, "a=1"},
        {"host cookie not on a sub-domain", "https://mail.example.com/", {cookie("a", "example.com")}, std::nullopt},
        {"host cookie not on a parent", "https://example.com/", {cookie("a", "mail.example.com")}, std::nullopt},
        {"secure over https", "https://example.com/", {cookie("a", "example.com", "/", true)}, "a=1"},
        {"secure not over http", "http://example.com/", {cookie("a", "example.com", "/", true)}, std::nullopt},
        {"secure not over HTTPS written in capitals", "HTTPS://example.com/", {cookie("a", "example.com", "/", true)}, std::nullopt},
        {"not secure over http", "http://example.com/", {cookie("a", "example.com")}, "a=1"},
        {"expiring at now", "https://example.com/", {cookie("a", "example.com", "/", false, now)}, std::nullopt},
        {"expired", "https://example.com/", {cookie("a", "example.com", "/", false, now - 1)}, std::nullopt},
        {"expiring after now", "https://example.com/", {cookie("a", "example.com", "/", false, now + 0.001)}, "a=1"},
        {"session cookie", "https://example.com/", {cookie("a", "example.com", "/", false, std::nullopt)}, "a=1"},
        {"path / on any path", "https://example.com/x/y", {cookie("a", "example.com", "/")}, "a=1"},
        {"path /mail on /mail", "https://example.com/mail", {cookie("a", "example.com", "/mail")}, "a=1"},
        {"path /mail on /mail/", "https://example.com/mail/", {cookie("a", "example.com", "/mail")}, "a=1"},
        {"path /mail on /mail/7", "https://example.com/mail/7", {cookie("a", "example.com", "/mail")}, "a=1"},
        {"path /mail not on /mailbox", "https://example.com/mailbox", {cookie("a", "example.com", "/mail")}, std::nullopt},
        {"path /mail/ on /mail/7", "https://example.com/mail/7", {cookie("a", "example.com", "/mail/")}, "a=1"},
        {"path /mail/ not on /mail", "https://example.com/mail", {cookie("a", "example.com", "/mail/")}, std::nullopt},
        {"path /mail not on the root", "https://example.com/", {cookie("a", "example.com", "/mail")}, std::nullopt},
        {"port is not looked at", "https://example.com:8443/", {cookie("a", "example.com")}, "a=1"},
        {"two in list order", "https://example.com/",
         {Cookie{"b", "2", "example.com", "/", false, {}}, Cookie{"a", "1", ".example.com", "/", false, {}}}, "b=2; a=1"},
        {"only the ones that apply, no trailing separator", "https://example.com/mail",
         {cookie("a", "example.com"), cookie("b", "other.com"), Cookie{"c", "3", "example.com", "/mail", false, {}},
          cookie("d", "example.com", "/docs")},
         "a=1; c=3"},
        {"duplicates kept, not reordered by path", "https://example.com/mail",
         {Cookie{"s", "root", "example.com", "/", false, {}}, Cookie{"s", "mail", "example.com", "/mail", false, {}}},
         "s=root; s=mail"},
        {"values sent as they are", "https://example.com/",
         {Cookie{"t", "\"a b\"=c", "example.com", "/", false, {}}}, "t=\"a b\"=c"},
        {"no host", "mailto:someone@example.com", {cookie("a", "example.com")}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto url = Url::parse(c.url);
        // Must be fatal, because the next line dereferences url. A failed parse ends the whole
        // test, so later rows do not run.
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(cookieHeader(c.cookies, *url, now), c.expected);
    }
}

TEST(SiteDoorCookieHeader, WithoutAMomentJudgesExpiryAgainstTheWallClock)
{
    const auto url = Url::parse("https://example.com/");
    ASSERT_TRUE(url);
    const Instant past{1'000'000'000};      // 2001
    const Instant future{10'000'000'000};   // 2286
    // The two expiries lie far on either side of the real clock, so old is dropped and new is kept
    // although no moment is passed.
    EXPECT_EQ(cookieHeader({cookie("old", "example.com", "/", false, past), cookie("new", "example.com", "/", false, future)}, *url),
              "new=1");
}

}  // namespace
}  // namespace brindlow::SiteDoor
