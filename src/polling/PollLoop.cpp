#include "app/AppDelegate.h"

namespace brindlow {

void AppDelegate::tick() {}

}  // namespace brindlow
