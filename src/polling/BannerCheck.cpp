#include "app/AppDelegate.h"

namespace brindlow {

void AppDelegate::checkBanners() {}

}  // namespace brindlow
