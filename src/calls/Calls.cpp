#include "calls/Calls.h"

namespace brindlow {

// Not built yet: the call link's navigation is cancelled and no window opens.
void Calls::openCall(const Url&) {}

// Not built yet: there are no call windows to close.
void Calls::closeCalls() {}

}  // namespace brindlow
