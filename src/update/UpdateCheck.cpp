#include "app/AppDelegate.h"

namespace brindlow {

void AppDelegate::checkUpdate() {}

void AppDelegate::getUpdate() {}

}  // namespace brindlow
