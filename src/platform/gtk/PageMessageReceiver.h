#pragma once

#include <webkit/webkit.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/WebConfiguration.h"
#include "platform/gtk/Ref.h"
#include "platform/gtk/SignalConnection.h"
#include "platform/gtk/WebAppAddresses.h"

namespace brindlow::gtk {

// A page-message handler name the page may post to, whether the page waits for an answer, and which
// frames it hears.
struct PageHandlerName {
    std::string name;
    bool withReply = false;
    MessageSenders senders = MessageSenders::anyFrame;
};

// One page message as the web process extension reports it.
struct ReceivedPageMessage {
    std::string name;
    std::string bodyJson;
    bool isMainFrame = false;
    std::string frameUri;  // the engine's address of the frame
    std::string protocol;
    std::string host;
    std::uint16_t port = 0;
};

// The one answer a handler with reply owes the page. Dropping it unanswered leaves the page's
// promise pending.
class PageReply {
public:
    explicit PageReply(WebKitUserMessage* message) : message_(Ref<WebKitUserMessage>::retain(message)) {}

    void resolve(const std::string& json) { send(true, json); }
    void reject(const std::string& errorMessage) { send(false, errorMessage); }

private:
    void send(bool ok, const std::string& text);
    Ref<WebKitUserMessage> message_;
};

// Receives the page messages of one web view and hands each to a callback on the main loop: only
// those its handler hears, from such a frame, no larger than a page message may be (see
// admitsPageMessage); the rest are dropped unread, their page's promise left pending.
class PageMessageReceiver {
public:
    using Callback = std::function<void(ReceivedPageMessage message, std::optional<PageReply> reply)>;

    PageMessageReceiver(WebKitWebView* view, std::vector<PageHandlerName> handlers, WebAppAddresses webApp,
                        Callback callback);
    PageMessageReceiver(const PageMessageReceiver&) = delete;
    PageMessageReceiver& operator=(const PageMessageReceiver&) = delete;

private:
    static gboolean onUserMessageReceived(WebKitWebView* view, WebKitUserMessage* message, gpointer self);

    std::vector<PageHandlerName> handlers_;
    WebAppAddresses webApp_;
    Callback callback_;
    SignalConnection received_;
};

}  // namespace brindlow::gtk
