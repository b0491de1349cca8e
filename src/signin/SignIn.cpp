#include "signin/SignIn.h"

#include "base/Settings.h"

namespace brindlow {

SignIn::SignIn(Platform& platform, Shell& shell) : redeemAt(settings().site), platform_(platform), shell_(shell) {}

}  // namespace brindlow
