#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/ScriptMessage.h"

namespace brindlow {

// A "brindlowKey" request that passed admission: setup, or the challenge to sign.
struct KeyRequest {
    std::optional<std::string> signing{};  // none for "enroll"
};

// Admission of a page message, in order: the name, the main frame, an https origin on the bare
// company-site domain without a port, an "action" of "enroll" or "sign", and for "sign" a text that
// is a challenge. Gives the request, or the text the page's promise is rejected with.
std::variant<KeyRequest, std::string> admit(const ScriptMessage& message);

// True when the whole text is a challenge: "brindlow-hushvault-unlock:", then 1 to 64 characters of
// the URL-safe Base64 alphabet, ":", 9 to 11 decimal digits, ":", and 16 to 64 characters of that
// alphabet. Nothing may follow, not even a line feed.
bool isChallenge(std::string_view text);

}  // namespace brindlow
