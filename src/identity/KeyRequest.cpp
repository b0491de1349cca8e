#include "identity/KeyRequest.h"

#include <algorithm>

#include "base/Settings.h"
#include "identity/ReplyTexts.h"
#include "site/PageMessages.h"

namespace brindlow {

namespace {

bool urlSafe(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}
bool digit(char c) { return c >= '0' && c <= '9'; }

// Takes the field up to the next ":" (or the end) off the front of `rest`, and says whether it
// has between `fewest` and `most` characters, each of them `allowed`.
template <class Allowed>
bool field(std::string_view& rest, std::size_t fewest, std::size_t most, Allowed allowed, bool last) {
    const std::size_t end = last ? rest.size() : rest.find(':');
    if (end == std::string_view::npos) return false;
    const std::string_view value = rest.substr(0, end);
    rest.remove_prefix(last ? end : end + 1);
    return value.size() >= fewest && value.size() <= most && std::all_of(value.begin(), value.end(), allowed);
}

}  // namespace

bool isChallenge(std::string_view text) {
    constexpr std::string_view prefix = "brindlow-hushvault-unlock:";
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    return field(text, 1, 64, urlSafe, false) && field(text, 9, 11, digit, false) && field(text, 16, 64, urlSafe, true);
}

std::variant<KeyRequest, std::string> admit(const ScriptMessage& message) {
    if (pageMessage(message.name) != PageMessage::brindlowKey) return replyTexts::notHere;
    const FrameInfo& frame = message.frameInfo;
    if (!frame.isMainFrame) return replyTexts::notHere;
    const SecurityOrigin& origin = frame.securityOrigin;
    // The bare company-site domain itself: a company's own site is not trusted with the key.
    if (origin.protocol != "https" || origin.host != settings().appDomain || origin.port != 0) return replyTexts::notHere;
    const nlohmann::json& body = message.body;
    if (!body.is_object()) return replyTexts::notHere;
    const auto action = body.find("action");
    if (action == body.end() || !action->is_string()) return replyTexts::notHere;
    if (*action == "enroll") return KeyRequest{};
    if (*action != "sign") return replyTexts::notHere;
    const auto text = body.find("text");
    std::string challenge = text != body.end() && text->is_string() ? text->get<std::string>() : std::string();
    if (!isChallenge(challenge)) return replyTexts::badRequest;
    return KeyRequest{std::move(challenge)};
}

}  // namespace brindlow
