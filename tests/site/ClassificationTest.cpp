/*
 * Tests how addresses are classified: the app's home origin, company sites, sign-in, call and
 * connect pages, external addresses and files that open by themselves. Most tests walk a table of
 * named cases, turning text into a Url through address(). Two others build many paths from pieces
 * and compare each result with a regular expression. Home and domain are passed as arguments where
 * a rule needs them, except for isLocal(), which reads the installed settings, so its tests
 * install them before the first check.
 */
#include "site/Classification.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/Settings.h"

namespace brindlow {
namespace {

// The home host is not under the company-site domain, so a case accepted by one of the two rules
// cannot pass through the other by accident.
constexpr const char* appHome = "https://app.example.com/";
constexpr const char* appDomain = "example.net";
// Sixteen characters, each hexadecimal digit once in lower case.
constexpr const char* hex16 = "0123456789abcdef";

// A case's address: absent for nullptr, otherwise text that must parse (a case that silently
// failed to parse would test nothing).
std::optional<Url> address(const char* text) {
    if (text == nullptr) return std::nullopt;
    auto url = Url::parse(text);
    // EXPECT is used because the ASSERT macros need a function returning void. A bad address is
    // therefore reported and returned as absent, and callers that dereference the result rely on
    // their text parsing.
    EXPECT_TRUE(url.has_value()) << "case address does not parse: " << text;
    return url;
}

// Keeps an absent address distinct from any text, so tables can state expected results as plain
// strings or nullopt.
std::optional<std::string> text(const std::optional<Url>& url) {
    if (!url) return std::nullopt;
    return url->absoluteString();
}

// Joins the parts without escaping, so a case spells its own percent escapes, such as room%2D1.
std::string callAt(const std::string& origin, const std::string& rest) { return origin + "/call/" + rest; }

TEST(SiteDoorSets, ReservedHoldsTheAppsOwnTopLevelNames) {
    const std::unordered_set<std::string> expected{"mail",     "calendar", "docs",     "tasks",  "customers",
                                                   "handbook", "numbers",  "chat",     "settings", "activity",
                                                   "agents",   "a",        "door",     "app"};
    // Whole sets are compared: a name added to or dropped from the real set fails here, while
    // order does not matter.
    EXPECT_EQ(SiteDoor::reserved(), expected);
    // Two calls must give the same object, so the set is not built anew for each caller.
    EXPECT_EQ(&SiteDoor::reserved(), &SiteDoor::reserved());
}

TEST(SiteDoorSets, DocumentsHoldsTheSelfOpeningExtensions) {
    // Entries are lower case and carry no dot. The match against an address ignores case, as the
    // report.PDF case of opensByItself() shows further down.
    const std::unordered_set<std::string> expected{
        "pdf",  "txt",  "rtf",  "csv", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "pages", "numbers",
        "key",  "odt",  "ods",  "odp", "png", "jpg",  "jpeg", "gif", "heic", "heif", "webp", "tif",
        "tiff", "bmp",  "mp3",  "m4a", "wav", "aac",  "mp4", "mov",  "m4v", "ics",  "vcf"};
    EXPECT_EQ(SiteDoor::documents(), expected);
}

// The home is part of each case because the port rules need a written port on either side; a null
// url stands for an absent address.
struct HomeCase {
    const char* name;
    const char* url;
    const char* home;
    bool expected;
};

TEST(SiteDoorIsHome, ComparesSchemeHostAndWrittenPortOnly) {
    // Ports are compared as written: 443 against none is a mismatch even though https uses 443 by
    // default, while 8443 on both sides matches. Scheme and host keep their case, so upper-case
    // letters fail. Two mailto addresses have neither host nor port, and absent on both sides
    // counts as equal, so they share an origin.
    const HomeCase cases[] = {
        {"Absent", nullptr, appHome, false},
        {"PathQueryAndFragmentIgnored", "https://app.example.com/inbox?x=1#top", appHome, true},
        {"NoPathAtAll", "https://app.example.com", appHome, true},
        {"UserIgnored", "https://agent@app.example.com/", appHome, true},
        {"WrittenDefaultPortAgainstNone", "https://app.example.com:443/", appHome, false},
        {"OtherScheme", "http://app.example.com/", appHome, false},
        {"SchemeCaseKept", "HTTPS://app.example.com/", appHome, false},
        {"HostCaseKept", "https://App.example.com/", appHome, false},
        {"OtherHost", "https://example.com/", appHome, false},
        {"NoHostAgainstHost", "mailto:app.example.com", appHome, false},
        {"SamePortOnBothSides", "https://app.example.com:8443/x", "https://app.example.com:8443/", true},
        {"NoPortAgainstWrittenPort", "https://app.example.com/", "https://app.example.com:8443/", false},
        {"DifferentPorts", "https://app.example.com:8444/", "https://app.example.com:8443/", false},
        {"HostlessAddressesOfOneSchemeShareAnOrigin", "mailto:a@example.com", "mailto:b@example.com", true},
    };
    // The trace adds the case name to any failure in the loop body, and EXPECT lets the remaining
    // cases run after one fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SiteDoor::isHome(address(c.url), *address(c.home)), c.expected);
    }
}

// The domain is part of each case so that another domain and an empty one can be tried.
struct DomainCase {
    const char* name;
    const char* url;
    const char* domain;
    bool expected;
};

TEST(SiteDoorInApp, HttpsWithoutPortOnTheDomainOrAnyHostBelowIt) {
    // A host qualifies when it equals the domain or ends in a dot plus the domain. So
    // acme.example.net passes, while badexample.net has the right ending but no dot before it. Any
    // written port refuses, even 443. An empty domain must refuse everything: the ending would
    // otherwise shrink to a lone dot, which the host "acme." has.
    const DomainCase cases[] = {
        {"Absent", nullptr, appDomain, false},
        {"BareDomain", "https://example.net/", appDomain, true},
        {"CompanyHost", "https://acme.example.net/x", appDomain, true},
        {"DeeperHost", "https://x.acme.example.net/", appDomain, true},
        {"OtherDomainValue", "https://acme.sites.brindlow.test/", "sites.brindlow.test", true},
        {"UserIgnored", "https://agent@acme.example.net/", appDomain, true},
        {"WrittenPort", "https://acme.example.net:444/", appDomain, false},
        {"WrittenDefaultPort", "https://example.net:443/", appDomain, false},
        {"PlainHttp", "http://acme.example.net/", appDomain, false},
        {"SchemeNotLowerCase", "HTTPS://acme.example.net/", appDomain, false},
        {"DomainAsSuffixWithoutDot", "https://badexample.net/", appDomain, false},
        {"DomainInsideOtherHost", "https://example.net.evil.test/", appDomain, false},
        {"HostCaseKept", "https://acme.Example.net/", appDomain, false},
        {"NoHost", "mailto:acme@example.net", appDomain, false},
        {"EmptyHost", "https:///example.net", appDomain, false},
        {"EmptyDomainRefusesEverything", "https://example.net/", "", false},
        {"EmptyDomainRefusesTrailingDotHost", "https://acme./", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SiteDoor::inApp(address(c.url), c.domain), c.expected);
    }
}

struct CompanyCase {
    const char* name;
    // Owned text, because some addresses are joined at run time from name40.
    std::string url;
    std::optional<std::string> expected;
};

TEST(SiteDoorCompanyAddress, RootOfTheCompanyHostOrOfTheFirstSegmentOnTheBareDomain) {
    // Forty characters is the longest name accepted; the too-long case appends one more to make
    // 41.
    const std::string name40(40, 'a');
    // On a company host the labels are kept unexamined, so even the reserved word mail stays. On
    // the bare domain the first non-empty piece of the decoded path becomes the label: /%61cme
    // decodes to acme and gives acme.example.net. That piece must be a valid name and not
    // reserved, so /ab and /mail/7 give nothing. Path, query and fragment are dropped either way,
    // and an address that inApp() refuses gives nothing.
    const CompanyCase cases[] = {
        {"CompanyHost", "https://acme.example.net/mail/7", "https://acme.example.net/"},
        {"CompanyHostLabelNotExamined", "https://mail.example.net/", "https://mail.example.net/"},
        {"DeeperCompanyHostKept", "https://x.acme.example.net/p?q=1#f", "https://x.acme.example.net/"},
        {"BareDomainFirstSegment", "https://example.net/acme/mail/7", "https://acme.example.net/"},
        {"BareDomainEmptyPiecesDropped", "https://example.net//acme/", "https://acme.example.net/"},
        {"BareDomainDecodedPath", "https://example.net/%61cme", "https://acme.example.net/"},
        {"BareDomainShortestName", "https://example.net/abc", "https://abc.example.net/"},
        {"BareDomainLongestName", "https://example.net/" + name40, "https://" + name40 + ".example.net/"},
        {"BareDomainInnerHyphens", "https://example.net/a--b?x", "https://a--b.example.net/"},
        {"BareDomainWithReservedFirstSegment", "https://example.net/mail/7", std::nullopt},
        {"BareDomainWithReservedDoor", "https://example.net/door/login", std::nullopt},
        {"BareDomainTooShort", "https://example.net/ab", std::nullopt},
        {"BareDomainTooLong", "https://example.net/" + name40 + "a", std::nullopt},
        {"BareDomainLeadingHyphen", "https://example.net/-acme", std::nullopt},
        {"BareDomainTrailingHyphen", "https://example.net/acme-", std::nullopt},
        {"BareDomainUpperCase", "https://example.net/Acme", std::nullopt},
        {"BareDomainUnderscore", "https://example.net/ac_me", std::nullopt},
        {"BareDomainNoSegment", "https://example.net/", std::nullopt},
        {"BareDomainNoPath", "https://example.net", std::nullopt},
        {"NotInAppScheme", "http://example.net/acme", std::nullopt},
        {"NotInAppPort", "https://acme.example.net:8443/", std::nullopt},
        {"NotInAppHost", "https://acme.example.com/", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(SiteDoor::companyAddress(address(c.url.c_str()), appDomain)), c.expected);
    }
    // The table holds strings, which cannot express an absent address, so that case stands alone.
    EXPECT_EQ(SiteDoor::companyAddress(std::nullopt, appDomain), std::nullopt);
}

// Shared by the company-name and company-id tests, which both judge a bare string.
struct NameCase {
    const char* name;
    std::string value;
    bool expected;
};

TEST(SiteDoorValidName, ThreeToFortyLowerLettersDigitsAndInnerHyphens) {
    // Both edges of the length are tried: 3 and 40 pass, 2 and 41 fail. Being reserved is a
    // separate question, so mail is valid here although companyAddress() refuses it on the bare
    // domain. The non-ASCII value is four bytes long, within the limits, so its characters and not
    // its length make it fail.
    const NameCase cases[] = {
        {"Shortest", "abc", true},
        {"Longest", std::string(40, 'z'), true},
        {"DigitsOnly", "123", true},
        {"DoubleInnerHyphen", "a--b", true},
        {"ReservedIsStillAName", "mail", true},
        {"Empty", "", false},
        {"TooShort", "ab", false},
        {"TooLong", std::string(41, 'z'), false},
        {"LeadingHyphen", "-abc", false},
        {"TrailingHyphen", "abc-", false},
        {"HyphensOnly", "---", false},
        {"Underscore", "ab_c", false},
        {"UpperCase", "Abc", false},
        {"Dot", "a.bc", false},
        {"Space", "ab c", false},
        {"NonAscii", "ab\xc3\xa9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SiteDoor::validName(c.value), c.expected);
    }
}

TEST(SiteDoorValidCompany, ExactlySixteenLowerCaseHexDigits) {
    // Fifteen and seventeen digits bracket the exact length. The two wrong-character cases are
    // sixteen long, so only the character can be the cause.
    const NameCase cases[] = {
        {"SixteenLowerHex", hex16, true},
        {"AllZero", "0000000000000000", true},
        {"Fifteen", "0123456789abcde", false},
        {"Seventeen", "0123456789abcdef0", false},
        {"UpperCaseHexDigit", "0123456789abcdeF", false},
        {"NonHexLetter", "0123456789abcdeg", false},
        {"Empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SiteDoor::validCompany(c.value), c.expected);
    }
}

// The url supplies only the host to move; path is the place wanted on that host and may carry a
// query and fragment.
struct PlaceCase {
    const char* name;
    const char* url;
    const char* path;
    std::optional<std::string> expected;
};

TEST(SiteDoorAppPlace, MovesAPathOfACompanyHostOntoTheBareDomain) {
    // What stands before the domain in the host becomes the first path segment, dots included:
    // x.acme.example.net with /mail gives example.net/x.acme/mail. The result is https without a
    // port whatever the source had, and the bare domain has nothing to move. The path must start
    // with exactly one slash, since a second one would make it a network path that names a host. A
    // joined address that does not parse, as with the space in "/a b", gives nothing.
    const PlaceCase cases[] = {
        {"CompanyHost", "https://acme.example.net/inbox", "/mail/42", "https://example.net/acme/mail/42"},
        {"RootPath", "https://acme.example.net/", "/", "https://example.net/acme/"},
        {"QueryAndFragmentKept", "https://acme.example.net/", "/mail?tab=1#top",
         "https://example.net/acme/mail?tab=1#top"},
        {"LabelNotExamined", "https://x.acme.example.net/", "/mail", "https://example.net/x.acme/mail"},
        {"SchemeAndPortNotExamined", "http://acme.example.net:8080/", "/x", "https://example.net/acme/x"},
        {"BareDomain", "https://example.net/acme", "/mail", std::nullopt},
        {"OtherDomain", "https://acme.badexample.net/", "/mail", std::nullopt},
        {"NoHost", "mailto:acme@example.net", "/mail", std::nullopt},
        {"EmptyPath", "https://acme.example.net/", "", std::nullopt},
        {"RelativePath", "https://acme.example.net/", "mail/42", std::nullopt},
        {"NetworkPath", "https://acme.example.net/", "//evil.example/x", std::nullopt},
        {"ResultDoesNotParse", "https://acme.example.net/", "/a b", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(SiteDoor::appPlace(*address(c.url), appDomain, c.path)), c.expected);
    }
}

// Serves every test below whose only varying input is the address; home and domain, where needed,
// are fixed per test.
struct AddressCase {
    const char* name;
    const char* url;
    bool expected;
};

TEST(SiteDoorExternal, WebPagesWithAHostMailAndPhone) {
    // The scheme is lower-cased before it is compared, so HTTPS passes here although isHome() and
    // inApp() refuse it. Web addresses also need a host that is not empty: one slash after the
    // scheme gives no authority, and three give an empty host. Mail and phone addresses pass
    // without one.
    const AddressCase cases[] = {
        {"Absent", nullptr, false},
        {"Https", "https://x.example.com/", true},
        {"Http", "http://x.example.com/a?b", true},
        {"SchemeLowerCasedFirst", "HTTPS://x.example.com/", true},
        {"MixedCaseHttp", "HtTp://x.example.com/", true},
        {"HttpsWithoutAuthority", "https:/x.example.com/", false},
        {"HttpsWithEmptyHost", "https:///path", false},
        {"Mailto", "mailto:someone@example.com", true},
        {"MailtoUpperCase", "MAILTO:someone@example.com", true},
        {"Tel", "tel:+15551234567", true},
        {"Ftp", "ftp://x.example.com/", false},
        {"File", "file:///tmp/x", false},
        {"Script", "javascript:void(0)", false},
        {"Data", "data:text/plain,x", false},
        {"OwnScheme", "brindlow://signed-in?x=1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SiteDoor::external(address(c.url)), c.expected);
    }
}

TEST(SiteDoorOpensByItself, LastSegmentExtensionInDocumentsAnyCase) {
    // The extension is what follows the last dot in the last segment of the decoded path:
    // a.tar.ics gives ics, and a.%50df decodes to a.Pdf, which matches in any case. A trailing
    // slash is dropped first, so photo.jpeg/ still counts, whereas in /a.pdf/file the last segment
    // has no dot.
    const AddressCase cases[] = {
        {"Pdf", "https://x.example.com/files/report.pdf", true},
        {"UpperCase", "https://x.example.com/report.PDF", true},
        {"QueryIgnored", "https://x.example.com/a.docx?download=1", true},
        {"TrailingSlashRemoved", "https://x.example.com/photo.jpeg/", true},
        {"DecodedPath", "https://x.example.com/a.%50df", true},
        {"LastOfSeveralDots", "https://x.example.com/a.tar.ics", true},
        {"Zip", "https://x.example.com/a.zip", false},
        {"NoExtension", "https://x.example.com/report", false},
        {"ExtensionOnEarlierSegment", "https://x.example.com/a.pdf/file", false},
        {"NoPath", "https://x.example.com", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SiteDoor::opensByItself(*address(c.url)), c.expected);
    }
}

struct CallCase {
    const char* name;
    std::string url;
    // Varies so that a host refused as a company host can be tried again as the home itself.
    const char* home;
    bool expected;
};

TEST(SiteDoorCallPage, CallPathOnACompanyHostOrTheHomeOrigin) {
    const std::string company = "https://acme.example.net";
    // There are two ways in: a host made of one valid label below the domain, or the origin of the
    // home. The host x.acme.example.net fails the first because its label contains a dot, yet
    // passes once it is the home. The id must be sixteen lower-case hex digits and the room must
    // not be empty. The path is decoded before it is judged, so room%2D1 passes as room-1, while
    // room%0A fails because it ends in a line break.
    const CallCase cases[] = {
        {"CompanyHost", callAt(company, "0123456789abcdef/room-1"), appHome, true},
        {"HomeOrigin", callAt("https://app.example.com", "0123456789abcdef/room"), appHome, true},
        {"ReservedLabelNotConsulted", callAt("https://mail.example.net", "0123456789abcdef/r"), appHome, true},
        {"RoomWithEveryAllowedCharacter", callAt(company, "0123456789abcdef/aZ09_/-x"), appHome, true},
        {"QueryAndFragmentIgnored", callAt(company, "0123456789abcdef/room?x=1#f"), appHome, true},
        {"DecodedPath", callAt(company, "0123456789abcdef/room%2D1"), appHome, true},
        {"FifteenHexDigits", callAt(company, "0123456789abcde/room"), appHome, false},
        {"SeventeenHexDigits", callAt(company, "0123456789abcdef0/room"), appHome, false},
        {"UpperCaseHex", callAt(company, "0123456789ABCDEF/room"), appHome, false},
        {"NoRoom", callAt(company, "0123456789abcdef"), appHome, false},
        {"EmptyRoomAfterTrailingSlash", callAt(company, "0123456789abcdef/"), appHome, false},
        {"RoomWithDot", callAt(company, "0123456789abcdef/room.1"), appHome, false},
        {"RoomWithSpace", callAt(company, "0123456789abcdef/room%201"), appHome, false},
        {"RoomEndsInLineBreak", callAt(company, "0123456789abcdef/room%0A"), appHome, false},
        {"PathAnchoredAtStart", company + "/x/call/0123456789abcdef/room", appHome, false},
        {"PathCaseKept", company + "/CALL/0123456789abcdef/room", appHome, false},
        {"UserWritten", callAt("https://agent@acme.example.net", "0123456789abcdef/room"), appHome, false},
        {"PortWritten", callAt("https://acme.example.net:443", "0123456789abcdef/room"), appHome, false},
        {"PlainHttp", callAt("http://acme.example.net", "0123456789abcdef/room"), appHome, false},
        {"InvalidLabel", callAt("https://ab.example.net", "0123456789abcdef/room"), appHome, false},
        {"DeeperHostIsNotAValidLabel", callAt("https://x.acme.example.net", "0123456789abcdef/r"), appHome, false},
        {"DeeperHostAsHome", callAt("https://x.acme.example.net", "0123456789abcdef/r"),
         "https://x.acme.example.net/", true},
        {"BareDomain", callAt("https://example.net", "0123456789abcdef/room"), appHome, false},
        {"BareDomainAsHome", callAt("https://example.net", "0123456789abcdef/room"), "https://example.net/", true},
        {"OtherHost", callAt("https://meet.example.org", "0123456789abcdef/room"), appHome, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SiteDoor::callPage(address(c.url.c_str()), *address(c.home), appDomain), c.expected);
    }
    EXPECT_FALSE(SiteDoor::callPage(std::nullopt, *address(appHome), appDomain));
}

// The hand-written matcher against the pattern itself, over paths built from boundary pieces.
TEST(SiteDoorCallPage, PathRuleAgreesWithThePattern) {
    // Anchored at both ends, so regex_search has to match the whole path and not just a part of
    // it.
    const std::regex pattern("^/call/[0-9a-f]{16}/[A-Za-z0-9_/-]+$");
    const Url home = *address(appHome);
    // The lists mix good pieces with near misses and give 6 x 7 x 4 x 12 = 2016 addresses. Some
    // odd joins are valid: the separator "//" with room r matches, because a slash is allowed
    // inside a room. The host stays a valid company host throughout, so the path alone decides.
    const std::vector<std::string> heads = {"/call/", "/Call/", "/call", "//call/", "/x/call/", "/call//"};
    const std::vector<std::string> ids = {"0123456789abcdef", "0123456789abcde", "0123456789abcdef0",
                                          "0123456789ABCDEF", "fedcba9876543210", "0123456789abcdeg", ""};
    const std::vector<std::string> seps = {"/", "", "//", "-"};
    const std::vector<std::string> rooms = {"",       "r",          "room-1",   "a_b/c-D9", "room.1", "room%0A",
                                            "%0Aroom", "room%20x", "room%2F", "-", "_/", "r~"};
    int matches = 0;
    for (const auto& head : heads) {
        for (const auto& id : ids) {
            for (const auto& sep : seps) {
                for (const auto& room : rooms) {
                    const auto url = address(("https://acme.example.net" + head + id + sep + room).c_str());
                    // Stops the test here, as the next line dereferences the address.
                    ASSERT_TRUE(url.has_value());
                    // The pattern judges url->path() and not the text joined above, so whatever
                    // Url does to a path has already happened.
                    const bool expected = std::regex_search(url->path(), pattern);
                    matches += expected ? 1 : 0;
                    EXPECT_EQ(SiteDoor::callPage(url, home, appDomain), expected) << url->absoluteString();
                }
            }
        }
    }
    // Without at least one match the loop would only show that both sides refuse everything.
    EXPECT_GT(matches, 0);
}

TEST(SiteDoorWindowSignsIn, SignInPathOnTheBareDomainOnly) {
    // The path must equal /door/login once it is decoded and its trailing slash is dropped:
    // /door/%6Cogin passes, login2 does not. The host must be the bare domain with no written
    // port, so the same path on a company host or at home is refused.
    const AddressCase cases[] = {
        {"Absent", nullptr, false},
        {"BareDomain", "https://example.net/door/login", true},
        {"TrailingSlashRemoved", "https://example.net/door/login/", true},
        {"QueryIgnored", "https://example.net/door/login?company=0123456789abcdef", true},
        {"DecodedPath", "https://example.net/door/%6Cogin", true},
        {"CompanyHost", "https://acme.example.net/door/login", false},
        {"LongerPath", "https://example.net/door/login2", false},
        {"PathCaseKept", "https://example.net/Door/login", false},
        {"PlainHttp", "http://example.net/door/login", false},
        {"PortWritten", "https://example.net:443/door/login", false},
        {"HomeOrigin", "https://app.example.com/door/login", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SiteDoor::windowSignsIn(address(c.url), appDomain), c.expected);
    }
}

TEST(SiteDoorDoor, SignInSignOutAndConnectPagesOfTheAppOnly) {
    const Url home = *Url::parse(appHome);
    // Each kind of page has its own reach. Sign-in counts on the bare domain alone, whereas
    // sign-out and connect pages count on company sites too, and sign-out also at home. The same
    // paths on a foreign host are refused, and plain http fails because it matches neither the
    // home origin nor a company site. Neither /door by itself nor a call page is a door.
    const AddressCase cases[] = {
        {"Absent", nullptr, false},
        {"SignInOnTheBareDomain", "https://example.net/door/login?company=0123456789abcdef", true},
        {"SignInPercentEncoded", "https://example.net/door/%6Cogin", true},
        {"SignInPathOnACompanyHostIsNoSignIn", "https://acme.example.net/door/login", false},
        {"SignOutAtHome", "https://app.example.com/door/sign-out", true},
        {"SignOutOnACompanySiteWithTrailingSlash", "https://acme.example.net/door/sign-out/", true},
        {"SignOutOverPlainHttp", "http://app.example.com/door/sign-out", false},
        {"SignOutOutside", "https://elsewhere.example.org/door/sign-out", false},
        {"ConnectOnACompanySite", "https://acme.example.net/connect/mailbox?to=/mail/42", true},
        {"ConnectUnderAnAppSection", "https://example.net/a/chat/connect/x", true},
        {"ConnectOutside", "https://elsewhere.example.org/connect/x", false},
        {"HomePage", "https://app.example.com/door", false},
        {"CallPage", "https://acme.example.net/call/0123456789abcdef/room-1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SiteDoor::door(address(c.url), home, appDomain), c.expected);
    }
}

TEST(Connecting, ConnectPathAtTheRootOrUnderAnAppSection) {
    // Only the path is examined, so a foreign host over http passes here although door() refuses
    // such a page. After /a/ there must be exactly one section of lower-case letters before
    // /connect/: acme passes, while Acme, ac-me and acme/x fail. Something must also follow the
    // final slash.
    const AddressCase cases[] = {
        {"RootConnect", "https://example.net/connect/abc", true},
        {"AppSectionConnect", "https://acme.example.net/a/acme/connect/abc", true},
        {"HostNotExamined", "http://elsewhere.example/connect/x", true},
        {"DeeperConnectPath", "https://example.net/a/chat/connect/x/y", true},
        {"RootConnectAlone", "https://example.net/connect/", false},
        {"RootConnectWithoutSlash", "https://example.net/connect", false},
        {"AppSectionConnectAlone", "https://example.net/a/acme/connect/", false},
        {"UpperCaseSection", "https://example.net/a/Acme/connect/abc", false},
        {"EmptySection", "https://example.net/a//connect/abc", false},
        {"SectionWithHyphen", "https://example.net/a/ac-me/connect/abc", false},
        {"TwoSections", "https://example.net/a/acme/x/connect/y", false},
        {"AnchoredAtStart", "https://example.net/x/a/acme/connect/y", false},
        {"ConnectCaseKept", "https://example.net/Connect/abc", false},
        {"NoPath", "https://example.net", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(connecting(*address(c.url)), c.expected);
    }
}

TEST(Connecting, PathRuleAgreesWithThePattern) {
    // Open at the end, unlike the call pattern: it asks for the slash after connect but for
    // nothing behind it. The table above still expects a bare /connect/ to fail, which agrees with
    // this rule because url->path() comes without the trailing slash.
    const std::regex pattern("^/a/[a-z]+/connect/");
    // These give 8 x 8 x 9 = 576 addresses, including joins that shift the segments: head /a with
    // section acme makes /aacme/connect/x, which must fail, while head /connect with an empty
    // section makes /connect/connect/x, which passes by its prefix.
    const std::vector<std::string> heads = {"/a/", "/A/", "/a", "/x/a/", "//a/", "/connect/", "/connect", ""};
    const std::vector<std::string> sections = {"acme", "", "Acme", "ac-me", "z", "acme/x", "%61cme", "ac%0A"};
    const std::vector<std::string> tails = {"/connect/x", "/connect/", "/connect", "/connect//", "/Connect/x",
                                            "connect/x", "/connect%2Fx", "/connectx/y", ""};
    int matches = 0;
    for (const auto& head : heads) {
        for (const auto& section : sections) {
            for (const auto& tail : tails) {
                const auto url = address(("https://example.net" + head + section + tail).c_str());
                ASSERT_TRUE(url.has_value());
                const std::string path = url->path();
                // The prefix test covers connect pages at the root and the pattern those under a
                // section; either is enough.
                const bool expected = path.starts_with("/connect/") || std::regex_search(path, pattern);
                matches += expected ? 1 : 0;
                EXPECT_EQ(connecting(*url), expected) << url->absoluteString();
            }
        }
    }
    // Ensures that some addresses were accepted, so the agreement covers more than refusals.
    EXPECT_GT(matches, 0);
}

// Installs the settings that isLocal() reads in place of arguments. The fixture neither sets
// defaults nor restores earlier values, so each test calls install() before its first check.
class IsLocal : public ::testing::Test {
protected:
    // Only the home and the company-site domain vary. The site is dereferenced unchecked, so it
    // must be text that parses.
    static void install(const char* site, const char* domain) {
        installSettings(Settings{
            .site = *Url::parse(site),
            .appDomain = domain,
            .newestMac = *Url::parse("https://maker.example.org/download/mac.json"),
            .macDownload = *Url::parse("https://maker.example.org/download/Brindlow.dmg"),
            .attachments = "/tmp/brindlow-test/Attachments",
            .appId = "test.brindlow.Desktop",
            .keychainService = "test.brindlow",
            .buildNumber = "",
        });
    }
};

TEST_F(IsLocal, HomeOriginOrCompanySiteDomainFromTheSettings) {
    install(appHome, appDomain);
    // An address is local when it has the home origin or lies on the company-site domain, and each
    // way keeps its own strictness about scheme and port. A sibling such as evil.example.com
    // shares only example.com with the home, which counts for nothing.
    const AddressCase cases[] = {
        {"Absent", nullptr, false},
        {"HomeOrigin", "https://app.example.com/inbox?x=1", true},
        {"BareDomain", "https://example.net/", true},
        {"CompanyHost", "https://acme.example.net/mail/7", true},
        {"HomeHostOtherScheme", "http://app.example.com/", false},
        {"HomeHostWrittenPort", "https://app.example.com:443/", false},
        {"CompanyHostWrittenPort", "https://acme.example.net:444/", false},
        {"SiblingOfHome", "https://evil.example.com/", false},
        {"Mail", "mailto:agent@example.net", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isLocal(address(c.url)), c.expected);
    }
}

TEST_F(IsLocal, FollowsOtherSettingValues) {
    install("https://home.brindlow.test/", "sites.brindlow.test");
    EXPECT_TRUE(isLocal(address("https://home.brindlow.test/mail")));
    EXPECT_TRUE(isLocal(address("https://acme.sites.brindlow.test/")));
    // The values used by the other test must now be refused, which shows that neither is built in
    // or left over from an earlier install.
    EXPECT_FALSE(isLocal(address("https://app.example.com/")));
    EXPECT_FALSE(isLocal(address("https://acme.example.net/")));
}

}  // namespace
}  // namespace brindlow
