#include "identity/ConfirmBridge.h"

namespace brindlow {

// Not built yet: the reply is dropped unanswered, which rejects the page's promise.
void ConfirmBridge::didReceive(const ScriptMessage&, ScriptReply) {}

}  // namespace brindlow
