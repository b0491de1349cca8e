#include "app/AppDelegate.h"

namespace brindlow {

void AppDelegate::updateLoginItem() {
    if (loginItem) loginItem->setChecked(platform.loginItem.status() == LoginItemStatus::enabled);
}

// Failures are not reported: the mark then shows the real status, which is the answer the user sees.
void AppDelegate::toggleLogin() {
    if (platform.loginItem.status() == LoginItemStatus::enabled) {
        platform.loginItem.unregisterApp();
    } else {
        platform.loginItem.registerApp();
    }
    updateLoginItem();
}

}  // namespace brindlow
