#include "web/MailView.h"

#include "app/AppDelegate.h"

namespace brindlow {

MailView::MailView(std::unique_ptr<WebView> page, Pasteboard& pasteboard, std::weak_ptr<AppDelegate> owner)
    : page_(std::move(page)), pasteboard_(pasteboard), owner_(std::move(owner)) {}

std::vector<MenuItem> MailView::willOpenMenu() {
    if (overEmail.empty()) return {};
    MenuItem copy;
    copy.title = "Copy email ID";
    copy.action = MenuAction::copyEmailId;
    copy.target = MenuTarget::controller;
    // The menu may outlive a click on it; the item acts only while this view is still the main one.
    copy.run = [owner = owner_, view = this] {
        if (auto self = owner.lock(); self && self->web.get() == view) view->copyEmailId();
    };
    return {std::move(copy), MenuItem::separatorItem()};
}

void MailView::copyEmailId() {
    pasteboard_.setString(overEmail);
    if (auto self = owner_.lock(); self && self->web.get() == this) self->tellFrames("new Event('email-id-copied')");
}

}  // namespace brindlow
