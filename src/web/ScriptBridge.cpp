#include "app/AppDelegate.h"

namespace brindlow {

void AppDelegate::didReceive(const ScriptMessage&) {}

void AppDelegate::tellFrames(const std::string&) {}

}  // namespace brindlow
