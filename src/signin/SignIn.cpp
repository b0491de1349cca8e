/*
 * Construction only binds the platform and shell, which must outlive this object, and starts
 * redeemAt_ at the configured site.
 */
#include "signin/SignIn.h"

#include "base/Settings.h"

namespace brindlow {

SignIn::SignIn(Platform& platform, Shell& shell) : platform_(platform), shell_(shell), redeemAt_(settings().site) {}

}  // namespace brindlow
