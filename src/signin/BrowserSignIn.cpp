/*
 * Both members have empty bodies, so calling either one changes nothing.
 */
#include "app/AppDelegate.h"

namespace brindlow {

void AppDelegate::signIn(const Url&) {}

void AppDelegate::waitingSays(const ScriptMessage&) {}

}  // namespace brindlow
