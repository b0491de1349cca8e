#include "web/MailView.h"

#include "app/AppDelegate.h"

namespace brindlow {

MailView::MailView(std::unique_ptr<WebView> page, Pasteboard& pasteboard, std::weak_ptr<AppDelegate> owner)
    : page_(std::move(page)), pasteboard_(pasteboard), owner_(std::move(owner)) {}

std::vector<MenuItem> MailView::willOpenMenu() { return {}; }

void MailView::copyEmailId() {
    static_cast<void>(pasteboard_);
    static_cast<void>(owner_);
}

}  // namespace brindlow
