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

    // ---- What it owns ----
    std::unique_ptr<Window> window;
    std::shared_ptr<MailView> web;
    std::shared_ptr<Poller> poller;
    std::shared_ptr<SignIn> browserSignIn;
    std::shared_ptr<Downloads> downloads;
    std::shared_ptr<Calls> calls;
    std::shared_ptr<ConfirmBridge> confirmBridge;
    std::shared_ptr<UpdateCheck> update;
    std::shared_ptr<MenuItemHandle> loginItem;
    std::unique_ptr<Observation> titleWatch;

private:
    // MailView::Shell, Poller::Shell, Downloads::Shell, UpdateCheck::Shell and ConfirmBridge::Shell.
    Window* mainWindow() const override { return window.get(); }
    void openCall(const Url& url) override { calls->openCall(url); }
    void closeCalls() override { calls->closeCalls(); }
    void signIn(const Url& url) override { browserSignIn->signIn(url); }
    void connect(const Url& url) override { browserSignIn->connect(url); }
    void fetchAttachment(const Url& part) override { downloads->fetch(part); }
    void tookDownload(const std::shared_ptr<Download>& download) override { downloads->took(download); }
    void navigationStarted() override { browserSignIn->navigationStarted(); }
    void waitingSays(const ScriptMessage& message) override { browserSignIn->waitingSays(message); }
    void mailSounded(const std::string& site, const nlohmann::json& ids) override { poller->heardMail(site, ids); }
    void keyRequest(const ScriptMessage& message, ScriptReply reply) override {
        confirmBridge->didReceive(message, std::move(reply));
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

    Platform& platform_;
    // The shell's one background HTTP client, made on first use.
    std::unique_ptr<HttpClient> session_;
    // The two repeating timers of the launch; they run until the process ends.
    std::unique_ptr<Timer> pollTimer_;
    std::unique_ptr<Timer> updateTimer_;
};

}  // namespace brindlow
