#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/Url.h"
#include "platform/Download.h"
#include "platform/Frame.h"
#include "platform/HeaderFields.h"
#include "platform/Once.h"

namespace brindlow {

class WebView;

// A navigation the page or the user is about to make.
struct NavigationAction {
    std::optional<Url> url{};               // the request's address; may be absent
    bool linkActivated = false;           // the user (or a script) activated a link
    std::optional<FrameInfo> targetFrame{}; // absent for a new-window request
    bool shouldPerformDownload = false;   // the link asks to be downloaded
    // New-window requests only. Whether a user's gesture (a click, a key) stands behind the request,
    // as the engine says; and the frame that asked, where the platform knows it truthfully (absent
    // otherwise: then it may have been any frame, of any site).
    bool userGesture = false;
    std::optional<FrameInfo> sourceFrame{};
};

enum class ActionPolicy { cancel, allow, download };

// What a navigation's server answered, before the engine shows it.
struct NavigationResponse {
    std::optional<Url> url{};
    bool isHttp = false;
    int statusCode = 0;
    HeaderFields headers{};
    std::string mimeType{};
    bool canShowMIMEType = false;
    bool isForMainFrame = false;
};

enum class ResponsePolicy { allow, download };

// Why a provisional navigation failed. `cancelled` covers every engine way of saying the load was
// stopped or replaced on purpose (by the user, a new load or a policy answer); it is not a failure
// to reach the server.
struct NavigationError {
    bool cancelled = false;
    long code = 0;
    std::string domain{};
};

// The navigation callbacks of one web view, all on the main thread.
class NavigationDelegate {
public:
    virtual ~NavigationDelegate() = default;
    virtual void decideActionPolicy(WebView& web, const NavigationAction& action, Once<void(ActionPolicy)> decision) = 0;
    virtual void decideResponsePolicy(WebView& web, const NavigationResponse& response, Once<void(ResponsePolicy)> decision) = 0;
    // A response answered with download has become this download.
    virtual void responseBecameDownload(WebView& web, const std::shared_ptr<Download>& download) = 0;
    virtual void provisionalNavigationStarted(WebView& web) = 0;
    virtual void provisionalNavigationFailed(WebView& web, const NavigationError& error) = 0;
    virtual void contentProcessEnded(WebView& web) = 0;
};

}  // namespace brindlow
