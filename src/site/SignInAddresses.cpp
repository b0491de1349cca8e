/*
 * Builds the sign-in address that opens in the browser and reads the "brindlow:" callbacks that
 * come back. loginURL combines the challenge, selected items of the page and, if the page names no
 * company, the one remembered in a cookie. signedIn and swapAt read the same callback separately:
 * the first checks its overall form, the second the value of "at". connected reads the other
 * callback and falls back to home when its target is not acceptable.
 */
#include "site/SignInAddresses.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>

namespace brindlow::SiteDoor {

namespace {

constexpr std::string_view companyCookieName = "brindlow_company";
// Page items with other names are dropped, among them the page's own "app", so the challenge is
// the only "app" item sent.
constexpr std::array<std::string_view, 5> passedOn = {"company", "signup", "join", "invite", "other"};
constexpr std::size_t ticketLength = 43;

Instant wallClock()
{
    const std::chrono::duration<double> sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return Instant{sinceEpoch.count()};
}

bool isAsciiAlnum(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool validTicket(std::string_view ticket)
{
    return ticket.size() == ticketLength
        && std::all_of(ticket.begin(), ticket.end(), [](char c) { return isAsciiAlnum(c) || c == '_' || c == '-'; });
}

// home with the path segment "door/login" appended and its query and fragment dropped.
std::optional<Url> signInBase(const Url& home)
{
    // Cuts at the first '?' or '#', so home's own query never reaches the sign-in address.
    const std::string& text = home.absoluteString();
    std::string base = text.substr(0, text.find_first_of("?#"));
    base += base.ends_with('/') ? "door/login" : "/door/login";
    return Url::parse(base);
}

// Empty pieces are left out, so "//Door//Login/" gives "door" and "login".
std::vector<std::string> lowerSegments(std::string_view path)
{
    std::vector<std::string> segments;
    std::string segment;
    for (const char c : path) {
        if (c != '/') {
            segment += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            continue;
        }
        if (!segment.empty()) segments.push_back(std::move(segment));
        // A moved-from string has an unspecified value, so it is emptied before the next piece.
        segment.clear();
    }
    if (!segment.empty()) segments.push_back(std::move(segment));
    return segments;
}

// Accepts a path on the same site outside "door". A leading "//" is refused because it would
// resolve to another host. The path may not contain '%', so encoded dots or slashes do not get
// past the segment checks, and "/DOOR/x" is caught because segments are lower-cased. Text after
// '?' or '#' is not examined.
bool safePlace(std::string_view target)
{
    if (!target.starts_with('/') || target.starts_with("//")) return false;
    const std::string_view path = target.substr(0, target.find_first_of("?#"));
    const bool plain = std::all_of(path.begin(), path.end(), [](char c) {
        return isAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '/';
    });
    if (!plain) return false;
    const std::vector<std::string> segments = lowerSegments(path);
    if (!segments.empty() && segments.front() == "door") return false;
    return std::none_of(segments.begin(), segments.end(), [](const std::string& s) { return s == "." || s == ".."; });
}

}  // namespace

// Returns the first cookie that passes every test; an unsuitable one is skipped, and the search
// goes on.
std::optional<std::string> companyCookie(const std::vector<Cookie>& cookies, const Url& home, Instant now)
{
    const std::optional<std::string> homeHost = home.host();
    if (!homeHost) return std::nullopt;
    for (const Cookie& cookie : cookies) {
        if (cookie.name != companyCookieName) continue;
        // Dots are trimmed from both ends, so ".example.com." compares as "example.com". A domain
        // of dots alone becomes empty here, which keeps npos out of the length arithmetic.
        const auto first = cookie.domain.find_first_not_of('.');
        const std::string_view domain = first == std::string::npos
            ? std::string_view()
            : std::string_view(cookie.domain).substr(first, cookie.domain.find_last_not_of('.') - first + 1);
        if (domain != *homeHost) continue;
        if (cookie.path != "/" || !cookie.secure) continue;
        if (cookie.expiry && !(*cookie.expiry > now)) continue;
        if (!validCompany(cookie.value)) continue;
        return cookie.value;
    }
    return std::nullopt;
}

std::optional<Url> loginURL(const Url& page, const Url& home, const std::vector<Cookie>& cookies,
                            std::string_view challenge, std::string_view app, Instant now)
{
    // The page must be on the home origin or the bare app domain. inApp alone would also admit
    // company hosts, and comparing hosts alone would skip the https and port checks.
    if (!isHome(page, home) && (page.host() != app || !inApp(page, app))) return std::nullopt;
    if (page.path() != "/door/login") return std::nullopt;

    std::vector<QueryItem> items{{"app", std::string(challenge)}};
    bool namesCompany = false;
    for (QueryItem& item : page.queryItems().value_or(std::vector<QueryItem>{})) {
        if (std::find(passedOn.begin(), passedOn.end(), item.name) == passedOn.end()) continue;
        // A "company" item counts even without a value, and then the cookie is not consulted.
        namesCompany = namesCompany || item.name == "company";
        items.push_back(std::move(item));
    }
    if (!namesCompany) {
        if (auto company = companyCookie(cookies, home, now)) items.push_back({"company", std::move(*company)});
    }

    // The result is on home even when the page was on the app domain.
    const std::optional<Url> base = signInBase(home);
    if (!base) return std::nullopt;
    return base->withQueryItems(items);
}

std::optional<Url> loginURL(const Url& page, const Url& home, const std::vector<Cookie>& cookies,
                            std::string_view challenge, std::string_view app)
{
    return loginURL(page, home, cookies, challenge, app, wallClock());
}

// Accepts exactly one well-formed ticket and one well-formed company, at most one "at", and no
// other item; the order is free. A repeated item is refused rather than letting the last one win.
std::optional<SignInTicket> signedIn(const Url& url)
{
    if (url.scheme() != "brindlow" || url.host() != "signed-in" || !url.path().empty()) return std::nullopt;
    const std::optional<std::vector<QueryItem>> items = url.queryItems();
    if (!items) return std::nullopt;

    int tickets = 0;
    int companies = 0;
    int ats = 0;
    std::optional<std::string> ticket;
    std::optional<std::string> company;
    for (const QueryItem& item : *items) {
        if (item.name == "ticket") {
            ++tickets;
            ticket = item.value;
        } else if (item.name == "company") {
            ++companies;
            company = item.value;
        } else if (item.name == "at") {
            // Only counted here; swapAt judges the value.
            ++ats;
        } else {
            return std::nullopt;
        }
    }
    if (ats > 1) return std::nullopt;
    if (tickets != 1 || !ticket || !validTicket(*ticket)) return std::nullopt;
    if (companies != 1 || !company || !validCompany(*company)) return std::nullopt;
    return SignInTicket{std::move(*ticket), std::move(*company)};
}

std::optional<Url> swapAt(const Url& url, std::string_view domain)
{
    std::vector<std::optional<std::string>> ats;
    for (const QueryItem& item : url.queryItems().value_or(std::vector<QueryItem>{})) {
        if (item.name == "at") ats.push_back(item.value);
    }
    if (ats.size() != 1 || !ats.front()) return std::nullopt;
    const std::string site = "https://" + std::string(domain);
    if (*ats.front() != site) return std::nullopt;
    return Url::parse(site + "/");
}

// Absent only when url is not a connected callback; an unacceptable target still gives home, so
// the flow has somewhere to go.
std::optional<Url> connected(const Url& url, const Url& home)
{
    if (url.scheme() != "brindlow" || url.host() != "connected") return std::nullopt;

    std::string target = "/";
    for (const QueryItem& item : url.queryItems().value_or(std::vector<QueryItem>{})) {
        if (item.name != "to") continue;
        // The first "to" decides, even when it has no value; the target then stays "/".
        if (item.value) target = *item.value;
        break;
    }
    if (!safePlace(target)) return home;
    const std::optional<Url> place = Url::resolve(target, home);
    // Checks the resolved address as well, so the result stays on the home origin whatever
    // resolving did with the target.
    if (!place || !isHome(place, home)) return home;
    return place;
}

}  // namespace brindlow::SiteDoor
