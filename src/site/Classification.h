#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "base/Url.h"

namespace brindlow {

// Pure address rules: which addresses belong to the web app, to a company site, to a call, to the
// sign-in page or to the outside world. `home` is always the `site` setting and `domain` the
// `appDomain` setting; they are arguments so the rules can be tested with any values.
namespace SiteDoor {

// Names the web app uses as its own top-level paths, so never company names.
const std::unordered_set<std::string>& reserved();
// File extensions (lower case, no dot) the system opens by itself after a download.
const std::unordered_set<std::string>& documents();

bool isHome(const std::optional<Url>& url, const Url& home);
bool inApp(const std::optional<Url>& url, std::string_view domain);
// One of the app's own addresses: on the home origin or on the company-site domain.
bool own(const std::optional<Url>& url, const Url& home, std::string_view domain);
std::optional<Url> companyAddress(const std::optional<Url>& url, std::string_view domain);
bool validName(std::string_view name);
bool validCompany(std::string_view id);
std::optional<Url> appPlace(const Url& url, std::string_view domain, std::string_view path);
bool external(const std::optional<Url>& url);
bool opensByItself(const Url& url);
bool callPage(const std::optional<Url>& url, const Url& home, std::string_view domain);
bool windowSignsIn(const std::optional<Url>& url, std::string_view domain);
// The path of the app's sign-out page, on any host (callers test that the address is the app's).
bool signsOut(const std::optional<Url>& url);
// An address of the app's own where the shell acts rather than the page: its sign-in page, its
// sign-out page, a connect page. Only the main frame goes there.
bool door(const std::optional<Url>& url, const Url& home, std::string_view domain);

}  // namespace SiteDoor

// SiteDoor::own with the two settings.
bool isLocal(const std::optional<Url>& url);
// True for a connect page.
bool connecting(const Url& url);

}  // namespace brindlow
