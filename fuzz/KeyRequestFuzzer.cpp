#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "identity/KeyRequest.h"
#include "identity/ReplyTexts.h"
#include "sim/TestSettings.h"

namespace {

using namespace brindlow;

// The challenge as the page's contract writes it, matched by the standard library: the oracle.
bool oracle(const std::string& text) {
    static const std::regex challenge("^brindlow-hushvault-unlock:[A-Za-z0-9_-]{1,64}:[0-9]{9,11}:[A-Za-z0-9_-]{16,64}$");
    return std::regex_search(text, challenge);
}

ScriptMessage request(const nlohmann::json& body, bool mainFrame, const SecurityOrigin& origin) {
    ScriptMessage message{"brindlowKey", body, FrameInfo{mainFrame, origin, std::nullopt}};
    return message;
}

bool admitted(const std::variant<KeyRequest, std::string>& answer) { return std::holds_alternative<KeyRequest>(answer); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sim::installTestSettings();
    return 0;
}

// The input is the text to sign; read as lines, it is also a protocol, a host, a port and a body.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const SecurityOrigin app{"https", "example.net", 0};

    // The pattern agrees with the oracle, and a sign request is admitted exactly when it does.
    const bool challenge = isChallenge(text);
    FUZZ_CHECK(challenge == oracle(text));
    // A JSON string holds only UTF-8; the page's text always is.
    if (fuzz::validUtf8(text)) {
        const auto answer = admit(request({{"action", "sign"}, {"text", text}}, true, app));
        if (challenge) {
            FUZZ_CHECK(admitted(answer) && std::get<KeyRequest>(answer).signing == text);
        } else {
            FUZZ_CHECK(!admitted(answer) && std::get<std::string>(answer) == replyTexts::badRequest);
        }
    }

    // Any frame, any origin, any body: only the main frame of the bare company-site domain over
    // https without a port is admitted, with an action of "enroll" or "sign".
    const auto pieces = fuzz::lines(text);
    if (pieces.size() < 4) return 0;
    const SecurityOrigin origin{std::string(pieces[0]), std::string(pieces[1]),
                                static_cast<std::uint16_t>(pieces[2].empty() ? 0 : pieces[2][0])};
    const bool mainFrame = pieces[2].size() < 2 || pieces[2][1] != 's';
    std::string rest(pieces[3].data(), text.data() + text.size() - pieces[3].data());
    const nlohmann::json body = nlohmann::json::parse(rest, nullptr, false);
    if (body.is_discarded()) return 0;
    const auto answer = admit(request(body, mainFrame, origin));
    if (!admitted(answer)) {
        const std::string& reason = std::get<std::string>(answer);
        FUZZ_CHECK(reason == replyTexts::notHere || reason == replyTexts::badRequest);
        return 0;
    }
    FUZZ_CHECK(mainFrame && origin == app);
    FUZZ_CHECK(body.is_object() && body.contains("action"));
    const auto& action = body["action"];
    const std::optional<std::string>& signing = std::get<KeyRequest>(answer).signing;
    if (signing) {
        FUZZ_CHECK(action == "sign" && oracle(*signing) && body.contains("text") && body["text"] == *signing);
    } else {
        FUZZ_CHECK(action == "enroll");
    }
    return 0;
}
