#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/CrashBackoff.h"
#include "base/Pace.h"
#include "base/Url.h"
#include "platform/Platform.h"
#include "platform/ScriptMessage.h"
#include "platform/WebConfiguration.h"
#include "platform/WebView.h"
#include "platform/Window.h"

namespace brindlow {

// One call in a window of its own beside the main window: its own web view on the shared cookie
// session, which shows only its call page. It keeps the computer from idle sleep while the call runs,
// grants camera, microphone and screen sharing to its own call page only, and closes itself when the user leaves the
// call, which an injected script reports. It is the delegate of its window and of its view. Lives on
// the main loop; made with make(), since its callbacks hold it weakly.
class CallWindow final : public WindowDelegate,
                         public NavigationDelegate,
                         public UIDelegate,
                         public ScriptMessageHandler,
                         public std::enable_shared_from_this<CallWindow> {
public:
    using Closed = std::function<void(CallWindow&)>;

    // Injected at document end into the call page's main frame, in the shell's own script world. A
    // call runs exactly while the page shows a "button.leave": "callOn" hears true when one appears
    // and false when the last one goes. A click on such a button posts 'left' to "callLeft" as soon
    // as none is left, or after 3 s.
    static const std::string leaveCloses;

    // Makes, shows and loads the window for the call page `url`. `closed` runs once, 2 seconds after
    // the window closed.
    static std::shared_ptr<CallWindow> make(Platform& platform, const Url& url, Closed closed);

    // Only for make(), which finishes the window.
    CallWindow(Platform& platform, const Url& url, Closed closed);
    CallWindow(const CallWindow&) = delete;
    CallWindow& operator=(const CallWindow&) = delete;

    // True for a call page on this window's own host.
    bool mine(const std::optional<Url>& url) const;
    // Starts (true) or ends (false) the keep-awake activity; at most one runs.
    void keepAwake(bool on);
    // The window has closed and is only waiting out its grace before `closed` runs.
    bool hasClosed() const { return hasClosed_; }

    // ---- Page messages ----
    void didReceive(const ScriptMessage& message) override;

    // ---- Navigation ----
    void decideActionPolicy(WebView& view, const NavigationAction& action, Once<void(ActionPolicy)> decision) override;
    void decideResponsePolicy(WebView& view, const NavigationResponse& response,
                              Once<void(ResponsePolicy)> decision) override;
    void responseBecameDownload(WebView& view, const std::shared_ptr<Download>& download) override;
    void provisionalNavigationStarted(WebView& view) override;
    void provisionalNavigationFailed(WebView& view, const NavigationError& error) override;
    void contentProcessEnded(WebView& view) override;

    // ---- Pop-ups, permissions, panels, closing ----
    void newWindowRequested(WebView& view, const NavigationAction& action) override;
    void requestMediaCapture(WebView& view, const SecurityOrigin& origin, const FrameInfo& frame,
                             MediaCaptureType type, Once<void(PermissionDecision)> decision) override;
    bool runConfirm(WebView& view, const std::string& message, const FrameInfo& frame, Once<void(bool)> done) override;
    void pageAskedToClose(WebView& view) override;

    // ---- The window ----
    bool windowShouldClose(Window& closing) override;
    void windowWillClose(Window& closing) override;

    // ---- Where the engine cannot make calls ----
    // Offers, in a banner, to continue the call in the default browser.
    void offerBrowser();
    // Hands the call's address to the default browser and closes the window.
    void continueInBrowser();

    // ---- For Calls ----
    // The address its view shows.
    std::optional<Url> url() const { return web_->url(); }
    // Brings the window to the front and makes it key.
    void raise() { window_->makeKeyAndOrderFront(); }
    // Closes the window as the user would.
    void close() { window_->performClose(); }

    // ---- What the call window holds (read-only) ----
    const WebView& web() const { return *web_; }
    // Host of the address the window was opened for; empty if it had none.
    const std::string host;
    // Whether the keep-awake activity runs, and whether the view's title is still followed.
    bool keepsAwake() const { return awake_ != nullptr; }
    bool watchesTitle() const { return titleWatch_ != nullptr; }
    const Closed closed;

private:
    WebConfiguration callConfiguration();
    // Closes the window as the user would, later on the main loop: never inside the engine's callback.
    void closeSoon();

    Platform& platform_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<WebView> web_;
    std::unique_ptr<Observation> titleWatch_;
    // The running keep-awake activity, if any.
    std::unique_ptr<AwakeToken> awake_;
    // The address the window was opened for.
    Url opened_;
    bool hasClosed_ = false;
    // Runs `closed` once the grace after the close is over.
    std::unique_ptr<Timer> grace_;
    // The pending reload after the page's process died.
    std::unique_ptr<Timer> reload_;
    CrashBackoff crashes_;
    // The new-window requests acted on lately: three a second at most, as in the main window.
    static constexpr std::size_t newWindowsPerSecond = 3;
    Pace newWindows_{newWindowsPerSecond, 1.0};
};

}  // namespace brindlow
