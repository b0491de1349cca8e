/*
 * Offers a copy item while the pointer is over an email; the ID is read when the item is chosen,
 * not when the menu is built.
 */
#include "web/MailView.h"

namespace brindlow {

std::vector<MenuItem> MailView::contextMenuItems(WebView&) { return willOpenMenu(); }

std::vector<MenuItem> MailView::willOpenMenu() {
    if (overEmail_.empty()) return {};
    MenuItem copy;
    copy.title = "Copy email ID";
    copy.action = MenuAction::copyEmailId;
    copy.target = MenuTarget::controller;
    // The menu may outlive this view; the item then does nothing.
    copy.run = [view = weak_from_this()] {
        if (auto self = view.lock()) self->copyEmailId();
    };
    return {std::move(copy), MenuItem::separatorItem()};
}

void MailView::copyEmailId() {
    // Set before the event, so the page hears of the copy only afterwards.
    platform_.pasteboard.setString(overEmail_);
    tellFrames("new Event('email-id-copied')");
}

}  // namespace brindlow
