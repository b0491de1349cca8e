/*
 * Picks the cookies that apply to a URL and joins them into one header value. Each cookie must
 * pass the domain, secure, expiry and path tests in turn; the overload without a time supplies the
 * system clock's.
 */
#include "site/CookieHeader.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string_view>

namespace brindlow::SiteDoor {

namespace {

std::string lowered(std::string_view text)
{
    std::string lower(text);
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return lower;
}

bool domainMatches(const Cookie& cookie, const std::string& host)
{
    const std::string domain = lowered(cookie.domain);
    // Without a leading dot the domain fits that one host only. ".example.com" fits "example.com"
    // and "a.example.com", but not "badexample.com", since the dot is part of the compared ending.
    if (!domain.starts_with('.')) return host == domain;
    return host == std::string_view(domain).substr(1) || host.ends_with(domain);
}

bool pathMatches(const Cookie& cookie, const std::string& path)
{
    if (cookie.path == "/" || path == cookie.path) return true;
    // The added slash keeps matches on segment borders: "/docs" covers "/docs/1" but not
    // "/docsearch".
    const std::string prefix = cookie.path.ends_with('/') ? cookie.path : cookie.path + "/";
    return path.starts_with(prefix);
}

}  // namespace

std::optional<std::string> cookieHeader(const std::vector<Cookie>& cookies, const Url& url, Instant now)
{
    const std::optional<std::string> writtenHost = url.host();
    if (!writtenHost) return std::nullopt;
    const std::string host = lowered(*writtenHost);
    const bool https = url.scheme() == "https";
    const std::string path = url.path();

    std::string header;
    for (const Cookie& cookie : cookies) {
        if (!domainMatches(cookie, host)) continue;
        if (cookie.secure && !https) continue;
        // A cookie expiring exactly at now is already out; one without an expiry stays in.
        if (cookie.expiry && !(*cookie.expiry > now)) continue;
        if (!pathMatches(cookie, path)) continue;
        if (!header.empty()) header += "; ";
        header += cookie.name + "=" + cookie.value;
    }
    if (header.empty()) return std::nullopt;
    return header;
}

std::optional<std::string> cookieHeader(const std::vector<Cookie>& cookies, const Url& url)
{
    const std::chrono::duration<double> sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return cookieHeader(cookies, url, Instant{sinceEpoch.count()});
}

}  // namespace brindlow::SiteDoor
