#include "app/AppDelegate.h"

namespace brindlow {

void AppDelegate::buildMenu() {}

}  // namespace brindlow
