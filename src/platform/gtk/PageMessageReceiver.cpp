/*
 * Turns a web view's user-message-received signal into callback calls. A message must pass the
 * name and type checks, the handler lookup and then admission before its strings are copied into a
 * ReceivedPageMessage. A handler that answers also gets a PageReply, which keeps the WebKit
 * message referenced until its reply is sent.
 */
#include "platform/gtk/PageMessageReceiver.h"

#include <algorithm>
#include <cstring>

#include "platform/gtk/PageMessageAdmission.h"
#include "platform/gtk/PageMessageWire.h"

namespace brindlow::gtk {

void PageReply::send(bool ok, const std::string& text) {
    // The reference is dropped after the first answer, so a second resolve or reject does nothing.
    if (!message_) return;
    webkit_user_message_send_reply(message_.get(),
                                   webkit_user_message_new(wire::pageMessageName,
                                                           g_variant_new(wire::replyType, ok, text.c_str())));
    message_.reset();
}

PageMessageReceiver::PageMessageReceiver(WebKitWebView* view, std::vector<PageHandlerName> handlers,
                                         WebAppAddresses webApp, Callback callback)
    : handlers_(std::move(handlers)),
      webApp_(std::move(webApp)),
      callback_(std::move(callback)),
      received_(view, "user-message-received", G_CALLBACK(onUserMessageReceived), this) {}

gboolean PageMessageReceiver::onUserMessageReceived(WebKitWebView*, WebKitUserMessage* message, gpointer self) {
    // FALSE leaves a message of another name or type to other handlers of the signal; past these
    // checks TRUE is returned, even for a message that is dropped.
    if (std::strcmp(webkit_user_message_get_name(message), wire::pageMessageName) != 0) return FALSE;
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(wire::pageMessageType))) return FALSE;

    const char* name = nullptr;
    const char* body = nullptr;
    gboolean isMainFrame = FALSE;
    const char* frameUri = nullptr;
    const char* protocol = nullptr;
    const char* host = nullptr;
    guint16 port = 0;
    // The "&s" items borrow their strings from the variant: they need no freeing, but must not be
    // kept beyond the message.
    g_variant_get(parameters, "(&s&sb&s&s&sq)", &name, &body, &isMainFrame, &frameUri, &protocol, &host, &port);
    auto* receiver = static_cast<PageMessageReceiver*>(self);
    const auto handler = std::find_if(receiver->handlers_.begin(), receiver->handlers_.end(),
                                      [&](const PageHandlerName& h) { return h.name == name; });
    if (handler == receiver->handlers_.end()) return TRUE;
    // Checked again here, whatever the web process says, before anything reads the body.
    if (!admitsPageMessage(handler->senders, isMainFrame != FALSE, OriginParts{protocol, host, port}, std::strlen(body),
                           receiver->webApp_))
        return TRUE;

    std::optional<PageReply> reply;
    if (handler->withReply) reply.emplace(message);
    receiver->callback_(ReceivedPageMessage{name, body, isMainFrame != FALSE, frameUri, protocol, host, port}, std::move(reply));
    return TRUE;
}

}  // namespace brindlow::gtk
