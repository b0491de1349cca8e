/*
 * Checks SiteDoor::cookieHeader against a second computation of the same header. Each input is cut
 * into an address, a time and cookies, and both sides get the same values. They must agree on the
 * exact string, including cookie order, and on whether there is a header at all.
 */
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "site/CookieHeader.h"

namespace {

using namespace brindlow;

// The header as the rules write it, step by step: the oracle.
std::optional<std::string> oracle(const std::vector<Cookie>& cookies, const Url& url, Instant now) {
    if (!url.host()) return std::nullopt;
    const std::string host = fuzz::asciiLower(*url.host());
    const std::string path = url.path();
    std::vector<std::string> pairs;
    for (const Cookie& cookie : cookies) {
        const std::string domain = fuzz::asciiLower(cookie.domain);
        // With a leading dot, ".example.net" matches "example.net" and "a.example.net" but not
        // "badexample.net", since the dot is part of the compared tail. The size test comes first
        // so that the subtraction cannot wrap.
        const bool domainApplies = domain.starts_with('.')
                                       ? host == domain.substr(1) || (host.size() >= domain.size() &&
                                                                      host.compare(host.size() - domain.size(),
                                                                                   domain.size(), domain) == 0)
                                       : host == domain;
        if (!domainApplies) continue;
        if (cookie.secure && url.scheme() != "https") continue;
        // A cookie expiring exactly now is dropped, and so is one whose expiry is NaN, because the
        // comparison is negated.
        if (cookie.expiry && !(cookie.expiry->sinceEpoch > now.sinceEpoch)) continue;
        std::string prefix = cookie.path;
        // The closing slash keeps "/mail" from covering "/mailbox" while "/mail/x" still matches;
        // an empty path becomes "/".
        if (!prefix.ends_with('/')) prefix += '/';
        if (!(cookie.path == "/" || path == cookie.path || path.starts_with(prefix))) continue;
        pairs.push_back(cookie.name + "=" + cookie.value);
    }
    if (pairs.empty()) return std::nullopt;
    std::string header = pairs[0];
    for (std::size_t i = 1; i < pairs.size(); ++i) header += "; " + pairs[i];
    return header;
}

// Reads a leading number and ignores what follows, so "12x" gives 12; text that does not parse or
// is out of range gives 0.
double number(std::string_view text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

// Lines: the request's address, the time now in seconds, then one cookie per line as
// name TAB value TAB domain TAB path TAB secure ("1") TAB expiry (empty for none).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto pieces = fuzz::lines(std::string_view(reinterpret_cast<const char*>(data), size));
    if (pieces.size() < 2) return 0;
    const auto url = Url::parse(pieces[0]);
    if (!url) return 0;
    const Instant now{number(pieces[1])};
    std::vector<Cookie> cookies;
    for (std::size_t i = 2; i < pieces.size(); ++i) {
        std::vector<std::string_view> fields;
        std::string_view line = pieces[i];
        // Missing fields come out empty, and any tabs after the fifth stay in the expiry text.
        while (fields.size() < 5) {
            const auto tab = line.find('\t');
            fields.push_back(line.substr(0, tab));
            line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
        }
        fields.push_back(line);
        Cookie cookie{std::string(fields[0]), std::string(fields[1]), std::string(fields[2]), std::string(fields[3]),
                      fields[4] == "1", std::nullopt};
        // A non-empty expiry that is no number becomes 0, not "none".
        if (!fields[5].empty()) cookie.expiry = Instant{number(fields[5])};
        cookies.push_back(std::move(cookie));
    }

    const std::optional<std::string> header = SiteDoor::cookieHeader(cookies, *url, now);
    FUZZ_CHECK(header == oracle(cookies, *url, now));
    // Absent, never empty: the caller then sets no header at all.
    FUZZ_CHECK(!header || !header->empty());
    return 0;
}
