#pragma once

#include "platform/Platform.h"
#include "platform/ScriptMessage.h"

namespace brindlow {

// The page's "brindlowKey" requests: enrolling the device key and signing challenges with it
// after the owner confirms. Lives on the main loop.
class ConfirmBridge final {
public:
    void didReceive(const ScriptMessage& message, ScriptReply reply);
};

}  // namespace brindlow
