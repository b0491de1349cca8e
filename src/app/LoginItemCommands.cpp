#include "app/AppDelegate.h"

namespace brindlow {

void AppDelegate::updateLoginItem() {
    if (loginItem_) loginItem_->setChecked(platform_.loginItem.status() == LoginItemStatus::enabled);
}

// Failures are not reported: the mark then shows the real status, which is the answer the user sees.
void AppDelegate::toggleLogin() {
    if (platform_.loginItem.status() == LoginItemStatus::enabled) {
        platform_.loginItem.unregisterApp();
    } else {
        platform_.loginItem.registerApp();
    }
    updateLoginItem();
}

}  // namespace brindlow
