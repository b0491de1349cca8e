#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Url.h"
#include "platform/Download.h"
#include "platform/NavigationDelegate.h"
#include "platform/Observation.h"
#include "platform/UIDelegate.h"
#include "platform/WebRequest.h"

namespace brindlow {

// One web view of the engine. Everything here runs on the main thread.
class WebView {
public:
    virtual ~WebView() = default;

    virtual void setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate) = 0;
    virtual void setUIDelegate(std::weak_ptr<UIDelegate> delegate) = 0;
    virtual void setAllowsBackForwardGestures(bool on) = 0;

    // The navigation first passes the delegate's policy callbacks. A request with a body is sent
    // exactly as given (method, headers, body) by the main frame, so what the server answers
    // (cookies, redirects, the page) takes effect in this view; the start-of-navigation event for it
    // is that request's own start. One that cannot be sent exactly is not sent, and no start comes.
    // No other request of the view carries its headers.
    virtual void load(const WebRequest& request) = 0;
    // Shows a built-in page without a base address: the page's address is then "about:blank".
    virtual void loadHTMLString(const std::string& html) = 0;
    virtual void reload() = 0;
    virtual void stopLoading() = 0;

    virtual std::optional<Url> url() const = 0;
    virtual std::optional<std::string> title() const = 0;
    // Calls `changed` with the new title on every change after registration, until the token goes.
    virtual std::unique_ptr<Observation> observeTitle(std::function<void(std::optional<std::string>)> changed) = 0;

    // 1.0 is 100 %.
    virtual double pageZoom() const = 0;
    virtual void setPageZoom(double zoom) = 0;

    // Runs a script in the top frame; no result is read.
    virtual void evaluateJavaScript(const std::string& script) = 0;

    // Starts a download in this view's session; `started` receives the download object.
    virtual void startDownload(const WebRequest& request, Once<void(std::shared_ptr<Download>)> started) = 0;

    // Unregisters every page-message handler of this view.
    virtual void removeAllScriptMessageHandlers() = 0;

    // Whether pages in this view can make WebRTC peer connections, as the engine itself says (never
    // the page). Answered once, possibly later (when the view has a page to ask in).
    virtual void peerConnections(Once<void(bool available)> answer) = 0;
};

}  // namespace brindlow
