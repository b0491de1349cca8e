/*
 * Pins how Url reads, rewrites and resolves text, mostly through tables of named cases run in a
 * loop. Accepted text must come back byte for byte from absoluteString(), so letter case, leading
 * zeros of a port and dot segments stay as written. Decoding is expected from path(),
 * pathExtension() and queryItems(), while encodeQueryComponent() and withQueryItems() go the other
 * way. Parsing, rewriting and resolving all return an optional, so a test has to check for a value
 * before it reads one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Url.h"

namespace brindlow {
namespace {

using namespace std::string_view_literals;
using Items = std::vector<QueryItem>;

// Parses text that the calling test takes to be well formed. ASSERT_TRUE cannot be used in a
// function that returns a value, so a failed parse is recorded and the function goes on. It then
// returns "invalid:", a scheme with an empty path, which does parse, so the caller still gets a
// real Url.
Url url(std::string_view text) {
    std::optional<Url> parsed = Url::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? *parsed : *Url::parse("invalid:");
}

struct ParseCase {
    const char* name;
    // A string_view carries its own length, so the case with a NUL byte reaches parse whole; a
    // plain char pointer would end the text at the NUL.
    std::string_view text;
    bool accepted;
};

// Syntax decides, not what a scheme means: "javascript:alert(1)" is accepted, while "/relative" is
// refused for want of a scheme. The port is limited by value, not by length: "000443" passes as
// 443, 65536 fails, and the long run of nines must be refused rather than wrap around to a small
// number.
TEST(UrlParse, AcceptsOnlyAbsoluteRfc3986Text) {
    // In an IPv6 literal "::" has to stand for at least one group, so seven groups with a gap pass
    // and eight with a gap do not. The octets of an IPv4 tail go up to 255 without leading zeros,
    // which rules out 256 and 04.
    const ParseCase cases[] = {
        {"HomeAddress", "https://app.example.com/", true},
        {"CallbackWithoutPath", "brindlow://signed-in?ticket=abc&company=0123456789abcdef", true},
        {"MailtoWithoutAuthority", "mailto:someone@example.com", true},
        {"ScriptAddress", "javascript:alert(1)", true},
        {"SchemeAlone", "a:", true},
        {"SchemeWithPlusMinusDot", "a+b-c.d:x", true},
        {"UpperCaseSchemeAndHost", "HTTPS://App.Example.COM/", true},
        {"UserAndPassword", "https://u:p@h/", true},
        {"EmptyHost", "file:///tmp/x", true},
        {"EmptyPort", "https://h:/", true},
        {"HighestPort", "https://h:65535/", true},
        {"PortWithLeadingZeros", "https://h:000443/", true},
        {"PercentEncodedEverywhere", "https://%41@h%41/%41?%41#%41", true},
        {"SubDelimsAndColonsInPath", "https://h/a;b=c/d:e@f!$&'()*+,", true},
        {"QueryAndFragmentWithSlashAndQuestion", "https://h/?a=/b?c#d/e?f", true},
        {"Ipv6Loopback", "https://[::1]:8080/", true},
        {"Ipv6Full", "https://[2001:db8:0:0:0:0:0:1]/", true},
        {"Ipv6WithIpv4Tail", "https://[::ffff:192.0.2.1]/", true},
        {"Ipv6TrailingGap", "https://[1:2:3:4:5:6:7::]/", true},
        {"IpFuture", "https://[v7.abc:d]/", true},

        {"Empty", "", false},
        {"AbsolutePathReference", "/relative", false},
        {"RelativePathReference", "relative/path", false},
        {"NetworkPathReference", "//host/path", false},
        {"SchemeStartingWithDigit", "1http://x", false},
        {"EmptyScheme", ":x", false},
        {"SchemeWithUnderscore", "a_b:x", false},
        {"PortAboveRange", "https://h:65536/", false},
        {"PortOverflowingEveryInteger", "https://h:99999999999999999999999/", false},
        {"PortWithLetter", "https://h:8a/", false},
        {"SecondPortColon", "https://h:80:81/", false},
        {"SpaceInHost", "https://exa mple.com/", false},
        {"SpaceInPath", "https://example.com/a b", false},
        {"DoubleQuote", "https://example.com/\"", false},
        {"AngleBrackets", "https://example.com/<x>", false},
        {"Backslash", "https://example.com/\\", false},
        {"Braces", "https://example.com/{}", false},
        {"Pipe", "https://example.com/|", false},
        {"Caret", "https://example.com/^", false},
        {"Backtick", "https://example.com/`", false},
        {"NonAscii", "https://example.com/\xC3\xA9", false},
        {"ControlCharacter", "https://example.com/\x01", false},
        {"Newline", "https://example.com/a\nb", false},
        {"Delete", "https://example.com/\x7F", false},
        {"NulByte", "https://example.com/a\0b"sv, false},
        {"LonePercent", "https://example.com/%", false},
        {"PercentWithOneDigit", "https://example.com/%4", false},
        {"PercentWithNonHex", "https://example.com/%zz", false},
        {"PercentInPort", "https://h:%38/", false},
        {"SecondHash", "https://example.com/#a#b", false},
        {"SecondAt", "https://u@v@h/", false},
        {"BracketInRegName", "https://h[/", false},
        {"UnclosedIpLiteral", "https://[::1/", false},
        {"TextAfterIpLiteral", "https://[::1]x/", false},
        {"Ipv6NineGroups", "https://[1:2:3:4:5:6:7:8:9]/", false},
        {"Ipv6TwoGaps", "https://[1::2::3]/", false},
        {"Ipv6GapWithEightGroups", "https://[1:2:3:4::5:6:7:8]/", false},
        {"Ipv6ZoneIdentifier", "https://[fe80::1%25eth0]/", false},
        {"Ipv6OctetAbove255", "https://[::256.1.1.1]/", false},
        {"Ipv6OctetWithLeadingZero", "https://[::1.2.3.04]/", false},
        {"Ipv4InBrackets", "https://[1.2.3.4]/", false},
        {"EmptyIpLiteral", "https://[]/", false},
        {"IpFutureWithoutVersion", "https://[v.x]/", false},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Url> parsed = Url::parse(c.text);
        EXPECT_EQ(parsed.has_value(), c.accepted);
        if (parsed) {
            EXPECT_EQ(parsed->absoluteString(), c.text);
        }
    }
}

struct ComponentCase {
    const char* name;
    std::string_view text;
    std::string_view scheme;
    // The user info up to its first colon: "user:secret" gives "user", while ":secret" and a bare
    // "@" give an empty string rather than nothing.
    std::optional<std::string> user;
    std::optional<std::string> host;
    std::optional<std::uint16_t> port;
    std::string_view rawPath;
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
};

TEST(UrlComponents, ReadAsWritten) {
    const auto none = std::nullopt;
    const ComponentCase cases[] = {
        {"Home", "https://app.example.com/", "https", none, "app.example.com", none, "/", none, none},
        {"CaseKeptAndPortNumber", "HTTPS://App.Example.COM:0443/Inbox?x=1#Top", "HTTPS", none, "App.Example.COM", 443,
         "/Inbox", "x=1", "Top"},
        {"NoPath", "brindlow://signed-in?ticket=t", "brindlow", none, "signed-in", none, "", "ticket=t", none},
        {"UserBeforePassword", "https://user:secret@h/", "https", "user", "h", none, "/", none, none},
        {"UserWithoutPassword", "https://user@h:8080", "https", "user", "h", 8080, "", none, none},
        {"OnlyPassword", "https://:secret@h/", "https", "", "h", none, "/", none, none},
        {"EmptyUserInfo", "https://@h/", "https", "", "h", none, "/", none, none},
        {"EmptyPortIsAbsent", "https://h:/x", "https", none, "h", none, "/x", none, none},
        {"PortZero", "https://h:0/", "https", none, "h", 0, "/", none, none},
        {"Ipv6KeepsBrackets", "https://[::1]:8080/x", "https", none, "[::1]", 8080, "/x", none, none},
        {"NoAuthority", "mailto:a@b.example", "mailto", none, none, none, "a@b.example", none, none},
        {"EmptyHost", "file:///tmp/x", "file", none, "", none, "/tmp/x", none, none},
        {"EmptyQuery", "a:?", "a", none, none, none, "", "", none},
        {"EmptyFragment", "a:#", "a", none, none, none, "", none, ""},
        {"QuestionMarkInFragment", "https://h?a#b?c/d", "https", none, "h", none, "", "a", "b?c/d"},
        {"DotSegmentsKept", "https://h/a/./b/../c", "https", none, "h", none, "/a/./b/../c", none, none},
    };
    for (const ComponentCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Url u = url(c.text);
        // Checked beside the parts because they cannot show everything: port() gives 443 for both
        // ":0443" and ":443".
        EXPECT_EQ(u.absoluteString(), c.text);
        EXPECT_EQ(u.scheme(), c.scheme);
        EXPECT_EQ(u.user(), c.user);
        EXPECT_EQ(u.host(), c.host);
        EXPECT_EQ(u.port(), c.port);
        EXPECT_EQ(u.rawPath(), c.rawPath);
        EXPECT_EQ(u.query(), c.query);
        EXPECT_EQ(u.fragment(), c.fragment);
    }
}

// Equality goes by the written text. "h" and "H" name the same host under RFC 3986, yet the two
// addresses are unequal here.
TEST(UrlComponents, EqualOnlyWhenTextIsEqual) {
    EXPECT_EQ(url("https://h/a"), url("https://h/a"));
    EXPECT_NE(url("https://h/a"), url("https://H/a"));
    EXPECT_NE(url("https://h/a"), url("https://h/a/"));
}

struct PathCase {
    const char* name;
    std::string_view text;
    std::string path;
    std::string extension;
};

// path() decodes first and then drops one trailing slash, unless that slash is the whole path:
// "/a%2F" becomes "/a/" and then "/a", while "//" keeps one "/". The extension follows the last
// dot in the last segment of that result, so "/x.pdf%2Fb" has none and "/.hidden" has "hidden".
TEST(UrlPath, DecodedWithoutTrailingSlashAndItsExtension) {
    const PathCase cases[] = {
        {"Empty", "https://h", "", ""},
        {"RootAlone", "https://h/", "/", ""},
        {"OnlyOneTrailingSlashRemoved", "https://h//", "/", ""},
        {"TrailingSlashRemoved", "https://h/door/login/", "/door/login", ""},
        {"PercentDecoded", "https://h/a%20b/", "/a b", ""},
        {"EncodedSlashDecodedBeforeTrailingRule", "https://h/a%2F", "/a", ""},
        {"EncodedSlashSplitsSegments", "https://h/x.pdf%2Fb", "/x.pdf/b", ""},
        {"Extension", "https://h/files/Report.PDF", "/files/Report.PDF", "PDF"},
        {"LastDotOnly", "https://h/a.tar.gz", "/a.tar.gz", "gz"},
        {"DotInEarlierSegment", "https://h/a.d/file", "/a.d/file", ""},
        {"ExtensionBeforeTrailingSlash", "https://h/a.pdf/", "/a.pdf", "pdf"},
        {"EncodedDot", "https://h/a%2Epdf", "/a.pdf", "pdf"},
        {"DotAtEnd", "https://h/file.", "/file.", ""},
        {"DotAtStart", "https://h/.hidden", "/.hidden", "hidden"},
        {"QueryNotPartOfPath", "https://h/a?x=y.pdf", "/a", ""},
        {"DotSegmentsNotRemoved", "https://h/a/../b", "/a/../b", ""},
        {"EncodedDotsDecodedButKept", "https://h/%2e%2e/x", "/../x", ""},
        {"RootlessPath", "mailto:a@b.example", "a@b.example", "example"},
        {"NonAsciiDecodedAsBytes", "https://h/%C3%A9.txt", "/\xC3\xA9.txt", "txt"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Url u = url(c.text);
        EXPECT_EQ(u.path(), c.path);
        EXPECT_EQ(u.pathExtension(), c.extension);
    }
}

struct QueryCase {
    const char* name;
    std::string_view text;
    // Nothing means the address has no query at all; an empty list means the "?" is there with no
    // text after it.
    std::optional<Items> items;
};

// Splitting comes before decoding, at "&" and then at the first "=" of each piece. So
// "a=x%26y%3Dz" is one item with the value "x&y=z"; decoded first, it would fall apart into "a=x"
// and "y=z".
TEST(UrlQueryItems, ReadSplitThenDecoded) {
    const auto none = std::nullopt;
    // A plus stays a plus, unlike in HTML form encoding. An empty piece still counts as an item,
    // with an empty name and no value, so "a&" gives two items.
    const QueryCase cases[] = {
        {"NoQuery", "https://h/", none},
        {"QuestionMarkAlone", "https://h/?", Items{}},
        {"QuestionMarkBeforeFragment", "https://h/?#x", Items{}},
        {"Pairs", "https://h/?a=1&b=2", Items{{"a", "1"}, {"b", "2"}}},
        {"NoEqualsMeansNoValue", "https://h/?a", Items{{"a", none}}},
        {"EqualsMeansEmptyValue", "https://h/?a=", Items{{"a", ""}}},
        {"NameEndsAtFirstEquals", "https://h/?a=1=2", Items{{"a", "1=2"}}},
        {"EmptyName", "https://h/?=v", Items{{"", "v"}}},
        {"DuplicatesKeptInOrder", "https://h/?a=1&b=0&a=2", Items{{"a", "1"}, {"b", "0"}, {"a", "2"}}},
        {"EncodedSeparatorsInValue", "https://h/?a=x%26y%3Dz", Items{{"a", "x&y=z"}}},
        {"EncodedEqualsInName", "https://h/?a%3Db=c", Items{{"a=b", "c"}}},
        {"PlusIsNotSpace", "https://h/?q=a+b", Items{{"q", "a+b"}}},
        {"EncodedSpace", "https://h/?q=a%20b", Items{{"q", "a b"}}},
        {"EmptyPieceIsNamelessItem", "https://h/?a&&b", Items{{"a", none}, {"", none}, {"b", none}}},
        {"TrailingAmpersand", "https://h/?a&", Items{{"a", none}, {"", none}}},
        {"FragmentNotPartOfQuery", "https://h/?a=1#frag&b=2", Items{{"a", "1"}}},
        {"SlashAndQuestionInValue", "https://h/?next=/x?y", Items{{"next", "/x?y"}}},
        {"Utf8Decoded", "https://h/?%E2%82%AC=%C3%A9", Items{{"\xE2\x82\xAC", "\xC3\xA9"}}},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(url(c.text).queryItems(), c.items);
    }
}

struct EncodeCase {
    const char* name;
    std::string_view text;
    std::string_view encoded;
};

// Letters, digits, "-._~" and ",:/@?" stay as they are; the other bytes tested become "%" and two
// upper-case hex digits, one byte at a time. Left plain, "&" and "=" would be read back as
// separators, "#" would end the query and "%" would start an escape. A reader that follows form
// rules would take a plain "+" for a space.
TEST(UrlQueryItems, EncodesWithFixedAllowedSet) {
    const EncodeCase cases[] = {
        {"ChallengeUnchanged", "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk", "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"},
        {"CompanyIdUnchanged", "0123456789abcdef", "0123456789abcdef"},
        {"UnreservedUnchanged", "AZaz09-._~", "AZaz09-._~"},
        {"CommaColonSlashAtQuestionKept", ",:/@?", ",:/@?"},
        {"AddressAsValue", "https://example.net", "https://example.net"},
        {"SpaceNeverPlus", "a b", "a%20b"},
        {"SeparatorsAndEscapeEncoded", "&=+#%", "%26%3D%2B%23%25"},
        {"OtherSubDelimsEncoded", "!$'()*;", "%21%24%27%28%29%2A%3B"},
        {"UpperCaseHex", "\xC3\xA9\x7F", "%C3%A9%7F"},
        {"CharactersOutsideRfc3986", "[]\"<>\\^`{|}", "%5B%5D%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"NulByte", "a\0b"sv, "a%00b"},
        {"Empty", "", ""},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Url::encodeQueryComponent(c.text), c.encoded);
    }
}

struct RewriteCase {
    const char* name;
    std::string_view text;
    // Names and values in plain form, as withQueryItems() does the encoding. Items encoded
    // beforehand would be escaped twice: "a%20b" would be written as "a%2520b".
    Items items;
    std::string_view expected;
};

// The old query is replaced as a whole, not merged, and the new one goes in front of the fragment.
// An empty list takes away the "?" as well.
TEST(UrlQueryItems, WithQueryItemsReplacesQueryAndKeepsTheRest) {
    const RewriteCase cases[] = {
        {"ReplacesQueryKeepsFragment", "https://app.example.com/door/login?old=1#top",
         {{"app", "C"}, {"company", "0123456789abcdef"}},
         "https://app.example.com/door/login?app=C&company=0123456789abcdef#top"},
        {"AddsQuery", "brindlow://signed-in", {{"ticket", "t"}}, "brindlow://signed-in?ticket=t"},
        {"AbsentValueWithoutEquals", "https://h/p", {{"flag", std::nullopt}, {"e", ""}}, "https://h/p?flag&e="},
        {"EmptyListRemovesQuery", "https://h/p?x=1#f", {}, "https://h/p#f"},
        {"EmptyListWithoutQuery", "https://h:8/p", {}, "https://h:8/p"},
        {"EncodedNameAndValue", "https://h/", {{"a b", "x&y=z+"}}, "https://h/?a%20b=x%26y%3Dz%2B"},
        {"EmptyQueryReplaced", "a:?#", {{"k", "v"}}, "a:?k=v#"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Url> rewritten = url(c.text).withQueryItems(c.items);
        // ASSERT_TRUE leaves the test at the first refusal, so the rows after it do not run; going
        // on would read an empty optional.
        ASSERT_TRUE(rewritten);
        EXPECT_EQ(rewritten->absoluteString(), c.expected);
    }
}

// queryItems() must undo withQueryItems(), also for separators inside a name, for absent against
// empty values and for bytes such as 0xFF that are not UTF-8. Two nameless items survive because
// "?&" splits into two empty pieces.
TEST(UrlQueryItems, WrittenItemsReadBackUnchanged) {
    const Items lists[] = {
        {{"a", "1"}},
        {{"a", "1"}, {"a", "2"}, {"b", std::nullopt}},
        {{"&=+#%", " ?/:@,"}, {"", "v"}, {"n", ""}},
        {{"\xE2\x82\xAC", "\xC3\xA9\x01\x7F\xFF"}},
        {{"a", std::nullopt}, {"", std::nullopt}, {"b", std::nullopt}},
        {{"", std::nullopt}, {"", std::nullopt}},
    };
    // The base has a query and a fragment of its own, so a leftover "old" item or a lost "frag"
    // would show.
    const Url base = url("https://h/p?old#frag");
    for (const Items& items : lists) {
        const std::optional<Url> written = base.withQueryItems(items);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->queryItems(), items) << written->absoluteString();
        EXPECT_EQ(written->fragment(), "frag");
    }
}

// A lone item without name or value is written as "?" alone, which reads as no items: the text
// has no way to tell the two apart.
TEST(UrlQueryItems, LoneNamelessItemReadsBackAsEmptyQuery) {
    const std::optional<Url> written = url("https://h/").withQueryItems({{"", std::nullopt}});
    ASSERT_TRUE(written);
    // The "?" is written although nothing follows it, whereas an empty list would leave it out.
    EXPECT_EQ(written->absoluteString(), "https://h/?");
    EXPECT_EQ(written->queryItems(), Items{});
}

struct ResolveCase {
    std::string_view reference;
    // Nothing means that the resolution must be refused.
    std::optional<std::string_view> expected;
};

// Resolves one reference and compares the resulting text. The ASSERT below returns from this
// helper alone, so the caller's loop goes on to its next case.
void expectResolved(std::string_view base, const ResolveCase& c) {
    SCOPED_TRACE(c.reference);
    const std::optional<Url> resolved = Url::resolve(c.reference, url(base));
    ASSERT_EQ(resolved.has_value(), c.expected.has_value());
    if (resolved) {
        EXPECT_EQ(resolved->absoluteString(), *c.expected);
    }
}

// A relative path takes the place of the base's last segment, "d;p": "../g" merges to "/b/c/../g"
// and ends as "/b/g". A reference without a path keeps the base's path, and also its query unless
// it brings one, as "?y" does.
TEST(UrlResolve, Rfc3986NormalExamples) {
    const ResolveCase cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
    };
    for (const ResolveCase& c : cases) expectResolved("http://a/b/c/d;p?q", c);
}

// Surplus ".." segments stop at the root. Dots count only as whole segments of the path, so "g.."
// stays, as does "/../" after "?" or "#". "http:g" is left as it is, because a reference with a
// scheme is absolute even when the scheme equals the base's.
TEST(UrlResolve, Rfc3986AbnormalExamples) {
    const ResolveCase cases[] = {
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    };
    for (const ResolveCase& c : cases) expectResolved("http://a/b/c/d;p?q", c);
}

// The base does not confine the result: a reference with its own scheme or host leads elsewhere,
// so a caller that must stay on one host has to check what comes back. Encoded dots are not dot
// segments here; "/a/%2e%2e/b" is kept, though path() would then decode it to "/a/../b".
TEST(UrlResolve, AgainstHomeAddress) {
    // "1a:b" cannot pass as a relative path either, since RFC 3986 allows no colon in the first
    // segment of one.
    const ResolveCase cases[] = {
        {"/mail/42?tab=1#top", "https://app.example.com/mail/42?tab=1#top"},
        {"mail/42", "https://app.example.com/mail/42"},
        {"/a/../b", "https://app.example.com/b"},
        {"/a/%2e%2e/b", "https://app.example.com/a/%2e%2e/b"},
        {"/a/.%2E/b", "https://app.example.com/a/.%2E/b"},
        {"?", "https://app.example.com/?"},
        {"javascript:alert(1)", "javascript:alert(1)"},
        {"https://elsewhere.example/", "https://elsewhere.example/"},
        {"//evil.example/x", "https://evil.example/x"},
        {"HTTPS://Elsewhere.Example:8443/a/./b/../c?q#f", "HTTPS://Elsewhere.Example:8443/a/c?q#f"},
        {"/a b", std::nullopt},
        {"/a%zz", std::nullopt},
        {"/a#b#c", std::nullopt},
        {"1a:b", std::nullopt},
        {":x", std::nullopt},
        {"https://h:99999/", std::nullopt},
        {"/\xC3\xA9", std::nullopt},
    };
    for (const ResolveCase& c : cases) expectResolved("https://app.example.com/", c);
}

TEST(UrlResolve, BasesWithoutAuthorityOrPath) {
    expectResolved("https://h", {"x", "https://h/x"});
    expectResolved("https://h", {"", "https://h"});
    // The base path has no slash, so the reference replaces all of it.
    expectResolved("mailto:a@b.example", {"x", "mailto:x"});
    // The merged path is "b/../d". Removing "/.." along with "b" leaves "/d", so a rootless base
    // ends up with a rooted path.
    expectResolved("a:b/c", {"../d", "a:/d"});
    // Merging drops "b" and leaves a bare "..", which is removed with nothing put in its place.
    expectResolved("a:b", {"..", "a:"});
    // The path and query come from the base, its fragment does not.
    expectResolved("https://h/p?q#f", {"#g", "https://h/p?q#g"});
}

// Dot removal can leave a path starting with "//" under no authority; written out, that path
// would read back as a host, so such a resolution is refused.
TEST(UrlResolve, RefusesPathThatWouldBecomeAnAuthority) {
    expectResolved("a:/x", {".//evil.example/y", std::nullopt});
    // Dot removal also runs on a reference with its own scheme, and the base's host cannot help,
    // as an absolute reference takes no authority from the base.
    expectResolved("https://h/", {"a:/.//evil.example/y", std::nullopt});
    // A double slash further along is kept as an empty segment, because only a leading one reads
    // as an authority.
    expectResolved("a:/x", {"./y//z", "a:/y//z"});
}

}  // namespace
}  // namespace brindlow
