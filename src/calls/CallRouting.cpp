/*
 * Defines AppDelegate's call entry points as no-ops: the address is ignored, nothing opens or
 * closes.
 */
#include "app/AppDelegate.h"

namespace brindlow {

void AppDelegate::openCall(const Url&) {}

void AppDelegate::closeCalls() {}

}  // namespace brindlow
