#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Cookie.h"
#include "base/Instant.h"
#include "base/Url.h"

namespace brindlow::SiteDoor {

// The value of the "Cookie" header a browser would send to url: the cookies that apply to its
// host, scheme and path and are not expired at now, as "name=value" joined by "; " in list order.
// Absent when url has no host or no cookie applies.
std::optional<std::string> cookieHeader(const std::vector<Cookie>& cookies, const Url& url, Instant now);
// The same, judged against the current wall-clock time.
std::optional<std::string> cookieHeader(const std::vector<Cookie>& cookies, const Url& url);

}  // namespace brindlow::SiteDoor
