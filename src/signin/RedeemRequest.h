#pragma once

#include <optional>
#include <string>

#include "base/Cookie.h"
#include "base/Instant.h"
#include "base/Url.h"
#include "platform/WebRequest.h"

namespace brindlow {

// The cookie that remembers the company for the next sign-in: "brindlow_company" on the home
// host, path "/", secure, for 365 days from now. Absent when home has no host.
std::optional<Cookie> companyCookie(const std::string& company, const Url& home, Instant now);

// at with the path segment "door/redeem" appended.
std::optional<Url> redeemAddress(const Url& at);

// The form body "ticket=…&verifier=…", each value form-encoded.
std::string redeemBody(const std::string& ticket, const std::string& verifier);

// The POST of body to address that the main web view sends, marked as the app's own.
WebRequest redeemRequest(const Url& address, const std::string& body);

}  // namespace brindlow
