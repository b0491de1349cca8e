#include "app/AppDelegate.h"

namespace brindlow {

void AppDelegate::restart() {}

}  // namespace brindlow
