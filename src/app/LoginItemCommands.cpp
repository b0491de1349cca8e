#include "app/AppDelegate.h"

namespace brindlow {

void AppDelegate::toggleLogin() {}

void AppDelegate::updateLoginItem() {}

}  // namespace brindlow
