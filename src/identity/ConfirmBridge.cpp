#include "app/AppDelegate.h"

namespace brindlow {

void AppDelegate::didReceiveWithReply(const ScriptMessage&, ScriptReply) {}

}  // namespace brindlow
