#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calls/Calls.h"
#include "downloads/Downloads.h"
#include "identity/ConfirmBridge.h"
#include "platform/Platform.h"
#include "polling/Poller.h"
#include "signin/SignIn.h"
#include "update/UpdateCheck.h"
#include "web/MailView.h"

namespace brindlow {

// The application controller: the application's and the main window's delegate. It runs the launch
// sequence, owns the main window and the menu commands, and owns one object per subsystem and wires
// them together: it makes each the receiver of the platform callbacks it owns (the main web view's
// for MailView, the notification centre's for the Poller, a download's for Downloads), and each
// subsystem reaches the others through the small interface it declares, which this class implements.
// Made once with std::make_shared; every timer, observer and asynchronous callback holds it weakly.
class AppDelegate final : public std::enable_shared_from_this<AppDelegate>,
                          public ApplicationDelegate,
                          public WindowDelegate,
                          private MailView::Shell,
                          private Poller::Shell,
                          private Downloads::Shell,
                          private UpdateCheck::Shell,
                          private ConfirmBridge::Shell,
                          private SignIn::Shell {
public:
    explicit AppDelegate(Platform& platform);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // ---- Launch, menu, window and application commands ----
    void applicationDidFinishLaunching() override;
    void buildMenu();
    bool windowShouldClose(Window& closing) override;
    void windowWillClose(Window& closing) override;
    bool applicationShouldTerminateAfterLastWindowClosed() override;
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;
    void applicationDidBecomeActive() override;
    void openUrls(const std::vector<Url>& urls) override;
    void showWindow() override;
    void zoomIn();
    void zoomOut();
    void zoomReset();
    void openInBrowser();
    void openSettings();
    void newEmail();
    void toggleLogin();
    void updateLoginItem();
    bool restart() override;
    bool canRestart() const override;

    // ---- What it owns, for reading ----
    const std::unique_ptr<Window>& window() const { return window_; }
    const std::shared_ptr<MailView>& web() const { return web_; }
    const std::shared_ptr<Poller>& poller() const { return poller_; }
    const std::shared_ptr<SignIn>& browserSignIn() const { return browserSignIn_; }
    const std::shared_ptr<Downloads>& downloads() const { return downloads_; }
    const std::shared_ptr<Calls>& calls() const { return calls_; }
    const std::shared_ptr<ConfirmBridge>& confirmBridge() const { return confirmBridge_; }
    const std::shared_ptr<UpdateCheck>& update() const { return update_; }
    const std::shared_ptr<MenuItemHandle>& loginItem() const { return loginItem_; }

private:
    // MailView::Shell, Poller::Shell, Downloads::Shell, UpdateCheck::Shell and ConfirmBridge::Shell.
    Window* mainWindow() const override { return window_.get(); }
    void openCall(const Url& url) override { calls_->openCall(url); }
    void closeCalls() override { calls_->closeCalls(); }
    void signIn(const Url& url) override { browserSignIn_->signIn(url); }
    void connect(const Url& url) override { browserSignIn_->connect(url); }
    void fetchAttachment(const Url& part) override { downloads_->fetch(part); }
    void tookDownload(const std::shared_ptr<Download>& download) override { downloads_->took(download); }
    void navigationStarted() override { browserSignIn_->navigationStarted(); }
    void waitingSays(const ScriptMessage& message) override { browserSignIn_->waitingSays(message); }
    void mailSounded(const std::string& site, const nlohmann::json& ids) override { poller_->heardMail(site, ids); }
    void keyRequest(const ScriptMessage& message, ScriptReply reply) override {
        confirmBridge_->didReceive(message, std::move(reply));
    }
    std::optional<Url> shownAddress() const override;
    void runInPage(const std::string& script) override;
    HttpClient& http() override;
    void go(const std::string& hash) override;
    void open(const std::string& path) override;
    void open(const std::string& path, const std::string& company) override;
    void startDownload(const WebRequest& request, Once<void(std::shared_ptr<Download>)> started) override;
    // SignIn::Shell: the main web view.
    void loadInMainView(const WebRequest& request) override;
    void showInMainView(const std::string& html) override;
    void reloadMainView() override;
    void stopMainView() override;

    std::unique_ptr<Window> window_;
    std::shared_ptr<MailView> web_;
    std::shared_ptr<Poller> poller_;
    std::shared_ptr<SignIn> browserSignIn_;
    std::shared_ptr<Downloads> downloads_;
    std::shared_ptr<Calls> calls_;
    std::shared_ptr<ConfirmBridge> confirmBridge_;
    std::shared_ptr<UpdateCheck> update_;
    std::shared_ptr<MenuItemHandle> loginItem_;
    // Keeps the window's title following the page's.
    std::unique_ptr<Observation> titleWatch_;
    Platform& platform_;
    // The shell's one background HTTP client, made on first use.
    std::unique_ptr<HttpClient> session_;
    // The two repeating timers of the launch; they run until the process ends.
    std::unique_ptr<Timer> pollTimer_;
    std::unique_ptr<Timer> updateTimer_;
};

}  // namespace brindlow
