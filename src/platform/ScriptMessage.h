#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Frame.h"
#include "platform/Once.h"

namespace brindlow {

// A message a page posted to a registered handler name.
struct ScriptMessage {
    std::string name{};
    nlohmann::json body{};  // text, number, Boolean, list or dictionary, as the page posted it
    FrameInfo frameInfo{};  // the frame that posted it
};

// The answer to a message with reply: a value resolves the page's promise, an error text rejects it.
// Exactly one of the two is given. A reply dropped unanswered rejects the promise.
using ScriptReply = Once<void(std::optional<nlohmann::json> value, std::optional<std::string> error)>;

// Receives the messages of the handler names it was registered for (see WebConfiguration).
class ScriptMessageHandler {
public:
    virtual ~ScriptMessageHandler() = default;
    virtual void didReceive(const ScriptMessage& message) = 0;
    // For names registered with reply.
    virtual void didReceiveWithReply(const ScriptMessage&, ScriptReply) {}
};

}  // namespace brindlow
