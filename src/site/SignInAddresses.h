#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Cookie.h"
#include "base/Instant.h"
#include "base/Url.h"
#include "site/Classification.h"

namespace brindlow::SiteDoor {

// What a valid sign-in callback (brindlow://signed-in?ticket=…&company=…) carries.
struct SignInTicket {
    std::string ticket;
    std::string company;

    friend bool operator==(const SignInTicket&, const SignInTicket&) = default;
};

// The sign-in address to open in the browser instead of page, the web app's sign-in page on the
// home origin or the bare company-site domain `app`: home + "door/login" with "app" = challenge,
// page's "company", "signup", "join", "invite" and "other" items, and the company cookie's value
// when page names no company. Absent when page is not a sign-in page.
std::optional<Url> loginURL(const Url& page, const Url& home, const std::vector<Cookie>& cookies,
                            std::string_view challenge, std::string_view app, Instant now);
// The same, judging the cookie's expiry against the current wall-clock time.
std::optional<Url> loginURL(const Url& page, const Url& home, const std::vector<Cookie>& cookies,
                            std::string_view challenge, std::string_view app);

// The first cookie that names the company the user last used: "brindlow_company" on the home
// host, path "/", secure, not expired at now, holding a company identifier.
std::optional<std::string> companyCookie(const std::vector<Cookie>& cookies, const Url& home, Instant now);

// The ticket and company of a sign-in callback; absent unless url is exactly such a callback.
std::optional<SignInTicket> signedIn(const Url& url);

// "https://" + domain + "/" when the callback asks for its ticket to be redeemed on the
// company-site domain ("at" = "https://" + domain); otherwise absent.
std::optional<Url> swapAt(const Url& url, std::string_view domain);

// Where a connect callback (brindlow://connected?to=/place) returns to: the place on the home
// origin, or home itself for anything unsafe. Absent when url is not a connect callback.
std::optional<Url> connected(const Url& url, const Url& home);

}  // namespace brindlow::SiteDoor
