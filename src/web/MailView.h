#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/CrashBackoff.h"
#include "base/Pace.h"
#include "platform/Platform.h"
#include "platform/ScriptMessage.h"
#include "platform/WebConfiguration.h"
#include "platform/WebView.h"

namespace brindlow {

// The main web view: the platform's web view showing the web app, with its page-message bridge,
// navigation and pop-up policy, load recovery, page panels, context menu and the commands that move
// the web app to a place. It answers its own view's callbacks. Lives on the main loop; made with
// std::make_shared, since its callbacks hold it weakly.
class MailView final : public NavigationDelegate,
                       public UIDelegate,
                       public ScriptMessageHandler,
                       public std::enable_shared_from_this<MailView> {
public:
    // What the main web view needs from the rest of the shell.
    class Shell {
    public:
        virtual ~Shell() = default;
        // The main window: page panels show on it, page commands bring it forward. Null before it exists.
        virtual Window* mainWindow() const = 0;
        // Where navigations lead beyond this view.
        virtual void openCall(const Url& url) = 0;
        virtual void closeCalls() = 0;
        virtual void signIn(const Url& url) = 0;
        virtual void connect(const Url& url) = 0;
        // The page opened an email's attachment part.
        virtual void fetchAttachment(const Url& part) = 0;
        // A response of this view became a download.
        virtual void tookDownload(const std::shared_ptr<Download>& download) = 0;
        // A load of this view has started.
        virtual void navigationStarted() = 0;
        // Page messages that passed the origin test.
        virtual void waitingSays(const ScriptMessage& message) = 0;
        // `site`: the host of the company site (or home) the reporting frame speaks for.
        virtual void mailSounded(const std::string& site, const nlohmann::json& ids) = 0;
        // "brindlowKey", which runs its own admission.
        virtual void keyRequest(const ScriptMessage& message, ScriptReply reply) = 0;
    };

    // ---- Set-up (WebSetup.cpp) ----
    // Makes the main web view and becomes the receiver of its page messages and callbacks.
    static std::shared_ptr<MailView> make(Platform& platform, Shell& shell);

    MailView(Platform& platform, Shell& shell);
    MailView(const MailView&) = delete;
    MailView& operator=(const MailView&) = delete;

    // The engine's view; delegate callbacks name it.
    WebView& page() { return *page_; }
    const WebView& page() const { return *page_; }
    std::optional<Url> url() const { return page_->url(); }

    // The configuration of the main web view: its page-message handlers, received by this view.
    WebConfiguration mailConfiguration();

    // ---- Script bridge (ScriptBridge.cpp) ----
    void didReceive(const ScriptMessage& message) override;
    void didReceiveWithReply(const ScriptMessage& message, ScriptReply reply) override;
    // Raises `event` (a script expression that makes an event) in the page and each of its frames.
    void tellFrames(const std::string& event);

    // ---- Navigation policy and pop-ups (NavigationPolicy.cpp) ----
    void decideActionPolicy(WebView& view, const NavigationAction& action, Once<void(ActionPolicy)> decision) override;
    void decideResponsePolicy(WebView& view, const NavigationResponse& response,
                              Once<void(ResponsePolicy)> decision) override;
    void responseBecameDownload(WebView& view, const std::shared_ptr<Download>& download) override;
    void provisionalNavigationStarted(WebView& view) override;
    void newWindowRequested(WebView& view, const NavigationAction& action) override;

    // ---- Load failure and recovery (LoadRecovery.cpp) ----
    void provisionalNavigationFailed(WebView& view, const NavigationError& error) override;
    void contentProcessEnded(WebView& view) override;
    void reload();

    // ---- Page panels and permissions (PagePanels.cpp) ----
    bool runAlert(WebView& view, const std::string& message, const FrameInfo& frame, Once<void()> done) override;
    bool runConfirm(WebView& view, const std::string& message, const FrameInfo& frame, Once<void(bool)> done) override;
    bool runPrompt(WebView& view, const std::string& prompt, const std::optional<std::string>& defaultText,
                   const FrameInfo& frame, Once<void(std::optional<std::string>)> done) override;
    bool runBeforeUnloadConfirm(WebView& view, const FrameInfo& frame, Once<void(bool)> done) override;
    bool runOpenPanel(WebView& view, const OpenPanelParameters& parameters, const FrameInfo& frame,
                      Once<void(std::optional<std::vector<std::string>>)> done) override;
    void requestMediaCapture(WebView& view, const SecurityOrigin& origin, const FrameInfo& frame,
                             MediaCaptureType type, Once<void(PermissionDecision)> decision) override;
    void pageAskedToClose(WebView& view) override;

    // ---- Context menu (ContextMenu.cpp) and page commands (PageCommands.cpp) ----
    std::vector<MenuItem> contextMenuItems(WebView& view) override;
    // Items to put above the engine's own in the context menu about to open.
    std::vector<MenuItem> willOpenMenu();
    void copyEmailId();
    void go(const std::string& path);
    void open(const std::string& path);
    void open(const std::string& path, const std::string& company);

    // The id of the email the page says is under the pointer; set by the "emailFrame" message.
    const std::string& overEmail() const { return overEmail_; }

    // At most this many new-window requests are acted on in any second, whoever asks: a click opens
    // one, a double click two; a burst beyond three is a page gone wrong, or another site's.
    static constexpr std::size_t newWindowsPerSecond = 3;

private:
    // PageCommands.cpp
    void bringWindowForward();
    // Shows the error page, and the home page after `wait` (LoadRecovery.cpp).
    void showErrorUntilRetry(Seconds wait);

    Platform& platform_;
    Shell& shell_;
    std::unique_ptr<WebView> page_;
    std::string overEmail_;
    // The pending return to the home page after a failed load.
    std::unique_ptr<Timer> retry_;
    CrashBackoff crashes_;
    Pace newWindows_{newWindowsPerSecond, 1.0};
};

}  // namespace brindlow
