/*
 * Builds the main web view and ties it to its MailView: make() constructs the object, then creates
 * the page with four script message handlers that lead back to it.
 */
#include "web/MailView.h"

#include "site/PageMessages.h"

namespace brindlow {

WebConfiguration MailView::mailConfiguration() {
    // Empty until a shared_ptr owns the view, so this must run after make_shared and not from the
    // constructor. Being weak, it lets the page hold its handlers without keeping the view alive.
    const std::weak_ptr<ScriptMessageHandler> handler = weak_from_this();
    WebConfiguration configuration;
    configuration.allowsAllStorage = true;
    // "brindlowKey" answers every frame itself ("not here" to the rest).
    const auto named = [](PageMessage message) { return std::string(handlerName(message)); };
    configuration.handlers = {
        {named(PageMessage::emailFrame), ContentWorld::page, false, handler, MessageSenders::appFrames},
        {named(PageMessage::mailSounded), ContentWorld::page, false, handler, MessageSenders::appFrames},
        {named(PageMessage::signIn), ContentWorld::page, false, handler, MessageSenders::builtInPage},
        {named(PageMessage::brindlowKey), ContentWorld::page, true, handler, MessageSenders::anyFrame},
    };
    return configuration;
}

// Does not create the page: make() sets page_ afterwards.
MailView::MailView(Platform& platform, Shell& shell) : platform_(platform), shell_(shell) {}

std::shared_ptr<MailView> MailView::make(Platform& platform, Shell& shell) {
    auto view = std::make_shared<MailView>(platform, shell);
    view->page_ = platform.web.makeWebView(view->mailConfiguration());
    view->page_->setNavigationDelegate(view);
    view->page_->setUIDelegate(view);
    view->page_->setAllowsBackForwardGestures(true);
    return view;
}

}  // namespace brindlow
