/*
 * Decides what kind of address a URL is by comparing its scheme, host, port and path with the home
 * address and the company-site domain. Most rules rest on two helpers: appHost accepts only plain
 * https hosts on the domain, and labelBefore splits off the part in front of it. The broader
 * rules, own, door and callPage, combine the narrower ones. Apart from isLocal, which reads the
 * settings, results depend on the arguments alone, and an absent URL fails every test that accepts
 * one.
 */
#include "site/Classification.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "base/Settings.h"

namespace brindlow {

namespace {

constexpr std::size_t shortestName = 3;
constexpr std::size_t longestName = 40;
constexpr std::size_t companyLength = 16;

bool isLowerLetter(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLowerHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }
bool isNameChar(char c) { return isLowerLetter(c) || isDigit(c) || c == '-'; }
bool isCallRoomChar(char c) {
    return isLowerLetter(c) || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_' || c == '/' || c == '-';
}

// ASCII only and independent of the locale; other bytes pass through unchanged.
char lowered(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerCased(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), lowered);
    return result;
}

// The label in front of "." + domain, or absent when host does not end that way.
std::optional<std::string_view> labelBefore(std::string_view host, std::string_view domain) {
    // The host must be longer than the domain, which keeps the index below in range. With domain
    // "example.com", "acme.example.com" has its dot at 16 - 11 - 1 = 4 and gives "acme";
    // "badexample.com" has 'd' at index 2 and is refused. The label may itself contain dots.
    if (host.size() <= domain.size() || !host.ends_with(domain)) return std::nullopt;
    const std::size_t dot = host.size() - domain.size() - 1;
    if (host[dot] != '.') return std::nullopt;
    return host.substr(0, dot);
}

// The host of an address on the company-site domain (inApp), so callers need not read it twice.
std::optional<std::string> appHost(const std::optional<Url>& url, std::string_view domain) {
    // An empty domain is refused because every host ends with the empty string, which would let
    // labelBefore match any host with a final dot.
    if (!url || url->scheme() != "https" || url->port() || domain.empty()) return std::nullopt;
    auto host = url->host();
    if (!host || (*host != domain && !labelBefore(*host, domain))) return std::nullopt;
    return host;
}

// The first non-empty "/"-separated piece of path; "" when there is none.
std::string_view firstSegment(std::string_view path) {
    // Leading slashes are skipped, so "//acme/x" gives "acme".
    const std::size_t begin = path.find_first_not_of('/');
    if (begin == std::string_view::npos) return {};
    const std::size_t end = path.find('/', begin);
    return path.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
}

// Hand-written form of "^/call/[0-9a-f]{16}/[A-Za-z0-9_/-]+$", strictly anchored at both ends
// (a trailing line break does not count as the end).
bool matchesCallPath(std::string_view path) {
    constexpr std::string_view prefix = "/call/";
    if (!path.starts_with(prefix)) return false;
    path.remove_prefix(prefix.size());
    // At least 16 id characters, a slash and one room character, 18 in all. This check keeps the
    // reads below within the path, and makes the final all_of run over at least one character.
    if (path.size() < companyLength + 2) return false;
    if (!std::all_of(path.begin(), path.begin() + companyLength, isLowerHex)) return false;
    path.remove_prefix(companyLength);
    if (path.front() != '/') return false;
    path.remove_prefix(1);
    return std::all_of(path.begin(), path.end(), isCallRoomChar);
}

// Hand-written form of "^/a/[a-z]+/connect/".
bool matchesAppConnectPath(std::string_view path) {
    constexpr std::string_view prefix = "/a/";
    constexpr std::string_view suffix = "/connect/";
    if (!path.starts_with(prefix)) return false;
    path.remove_prefix(prefix.size());
    // Counts the leading letters: "/a/docs/connect/x" has 4 and "/connect/" follows them.
    // "/a//connect/" has none and is refused.
    const auto letters = static_cast<std::size_t>(
        std::find_if_not(path.begin(), path.end(), isLowerLetter) - path.begin());
    return letters > 0 && path.substr(letters).starts_with(suffix);
}

}  // namespace

namespace SiteDoor {

// Built on the first call and shared afterwards. companyAddress consults this set; validName does
// not, so a reserved name can still be a valid one.
const std::unordered_set<std::string>& reserved() {
    static const std::unordered_set<std::string> names{
        "mail",     "calendar", "docs",   "tasks",  "customers", "handbook", "numbers",
        "chat",     "settings", "activity", "agents", "a",       "door",     "app",
    };
    return names;
}

const std::unordered_set<std::string>& documents() {
    static const std::unordered_set<std::string> extensions{
        "pdf", "txt",  "rtf",  "csv",  "doc", "docx", "xls", "xlsx", "ppt", "pptx", "pages", "numbers",
        "key", "odt",  "ods",  "odp",  "png", "jpg",  "jpeg", "gif", "heic", "heif", "webp", "tif",
        "tiff", "bmp", "mp3",  "m4a",  "wav", "aac",  "mp4", "mov",  "m4v", "ics",  "vcf",
    };
    return extensions;
}

// Compares the origin only; path, query and fragment play no part.
bool isHome(const std::optional<Url>& url, const Url& home) {
    return url && url->scheme() == home.scheme() && url->port() == home.port() && url->host() == home.host();
}

bool inApp(const std::optional<Url>& url, std::string_view domain) { return appHost(url, domain).has_value(); }

bool own(const std::optional<Url>& url, const Url& home, std::string_view domain) {
    return isHome(url, home) || inApp(url, domain);
}

std::optional<Url> companyAddress(const std::optional<Url>& url, std::string_view domain) {
    const auto host = appHost(url, domain);
    if (!host) return std::nullopt;
    if (*host != domain) return Url::parse("https://" + *host + "/");
    const std::string path = url->path();
    const std::string_view name = firstSegment(path);
    if (!validName(name) || reserved().contains(std::string(name))) return std::nullopt;
    return Url::parse("https://" + std::string(name) + "." + std::string(domain) + "/");
}

// Accepts 3 to 40 characters with no hyphen at either end. The length test comes first, so front()
// and back() never see an empty name.
bool validName(std::string_view name) {
    return name.size() >= shortestName && name.size() <= longestName &&
           std::all_of(name.begin(), name.end(), isNameChar) && name.front() != '-' && name.back() != '-';
}

// Exactly 16 lower-case hex digits; upper-case ones are refused.
bool validCompany(std::string_view id) {
    return id.size() == companyLength && std::all_of(id.begin(), id.end(), isLowerHex);
}

std::optional<Url> appPlace(const Url& url, std::string_view domain, std::string_view path) {
    const auto host = url.host();
    if (!host) return std::nullopt;
    const auto label = labelBefore(*host, domain);
    if (!label || !path.starts_with('/') || path.starts_with("//")) return std::nullopt;
    std::string text = "https://";
    text.append(domain).append("/").append(*label).append(path);
    return Url::parse(text);
}

// Web addresses need a non-empty host, while "mailto" and "tel" addresses have none to check. Any
// other scheme is refused.
bool external(const std::optional<Url>& url) {
    if (!url) return false;
    const std::string scheme = lowerCased(url->scheme());
    if (scheme == "https" || scheme == "http") {
        const auto host = url->host();
        return host && !host->empty();
    }
    return scheme == "mailto" || scheme == "tel";
}

// Lower-cased first because the set holds lower-case entries, so "report.PDF" matches too.
bool opensByItself(const Url& url) { return documents().contains(lowerCased(url.pathExtension())); }

// Needs https without a port or user name, even on the home origin, so a home address that has a
// port or uses http never yields a call page. validName also refuses labels with a dot in them,
// such as "a.b".
bool callPage(const std::optional<Url>& url, const Url& home, std::string_view domain) {
    if (!url || url->scheme() != "https" || url->port() || url->user()) return false;
    const auto host = url->host();
    if (!host) return false;
    const auto label = labelBefore(*host, domain);
    // A company host counts without looking at reserved names; anything else must be the home origin.
    if (!(label && validName(*label)) && !isHome(url, home)) return false;
    return matchesCallPath(url->path());
}

// True on the bare domain only: for a company host appHost returns the full host, which differs
// from domain, and an absent result is unequal as well.
bool windowSignsIn(const std::optional<Url>& url, std::string_view domain) {
    return url && url->path() == "/door/login" && appHost(url, domain) == domain;
}

bool signsOut(const std::optional<Url>& url) { return url && url->path() == "/door/sign-out"; }

// The ownership test must come first: signsOut and connecting look at the path alone, and own also
// guarantees that url is present before it is dereferenced.
bool door(const std::optional<Url>& url, const Url& home, std::string_view domain) {
    if (!own(url, home, domain)) return false;
    return signsOut(url) || windowSignsIn(url, domain) || connecting(*url);
}

}  // namespace SiteDoor

bool isLocal(const std::optional<Url>& url) {
    const Settings& current = settings();
    return SiteDoor::own(url, current.site, current.appDomain);
}

// Judges the path only, so callers check the host themselves. The slash after "connect" is
// required: "/connect" alone does not count.
bool connecting(const Url& url) {
    const std::string path = url.path();
    return path.starts_with("/connect/") || matchesAppConnectPath(path);
}

}  // namespace brindlow
