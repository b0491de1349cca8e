#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ScriptMessage.h"

namespace brindlow {

// Script worlds: the page's own, or the isolated world the shell's injected scripts run in.
enum class ContentWorld { page, defaultClient };

// Which frames a page-world handler hears. The platform drops a message from any other frame before
// it reads the message's body, and every message whose body is larger than a page message may be.
enum class MessageSenders {
    anyFrame,     // every frame (the handler answers each one itself)
    appFrames,    // frames whose origin is the app's own: https on the home origin or a company site, no port
    builtInPage,  // the main frame of the shell's own pages, which have no web origin
};

struct MessageHandlerRegistration {
    std::string name;  // the page posts with webkit.messageHandlers.<name>.postMessage(body)
    ContentWorld world = ContentWorld::page;
    bool withReply = false;
    std::weak_ptr<ScriptMessageHandler> handler{};
    MessageSenders senders = MessageSenders::anyFrame;
};

enum class InjectionTime { documentStart, documentEnd };

struct UserScript {
    std::string source{};
    InjectionTime injectionTime = InjectionTime::documentEnd;
    bool mainFrameOnly = true;
    ContentWorld world = ContentWorld::page;
};

// How a web view is made. Every web view uses the default persistent website data store, so all
// windows share one set of cookies.
struct WebConfiguration {
    std::vector<MessageHandlerRegistration> handlers{};  // registered in this order
    std::vector<UserScript> userScripts{};
    std::optional<std::string> applicationNameForUserAgent{};  // appended to the engine's default
    bool mediaNeedsUserGesture = true;
    bool throttlesWhenInactive = true;  // false: a background page is neither suspended nor throttled
    bool allowsAllStorage = false;      // allow storage for frames of other sites, where the engine can
    bool allowsMediaCapture = false;    // camera and microphone may be asked for (then the UI delegate decides)
    // Every navigation's action policy is asked with its true target frame, nested frames told from
    // the main frame for every address. Where the platform can tell the frame only once the server
    // has answered, the request goes out first and its response is never shown unless allowed.
    bool exactTargetFrames = false;
    // False: no nested frame of this view ever loads a document from the network; its request is
    // stopped before it leaves.
    bool loadsNestedFrames = true;
};

}  // namespace brindlow
