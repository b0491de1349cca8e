#include "app/AppDelegate.h"

namespace brindlow {

void AppDelegate::applicationDidFinishLaunching() {}

}  // namespace brindlow
