#pragma once

#include "platform/Platform.h"
#include "platform/ScriptMessage.h"

namespace brindlow {

// The page's "brindlowKey" requests. Not built yet: every request is left unanswered, which
// rejects it in the page. Lives on the main loop.
class ConfirmBridge final {
public:
    void didReceive(const ScriptMessage& message, ScriptReply reply);
};

}  // namespace brindlow
