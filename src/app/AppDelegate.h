#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Settings.h"
#include "base/Instant.h"
#include "base/Url.h"
#include "platform/Platform.h"
#include "polling/Company.h"
#include "polling/NoticesReply.h"
#include "polling/SingleSiteReplies.h"
#include "web/MailView.h"

namespace brindlow {

class CallWindow;

// The application controller: holds all state of the shell and answers every platform callback.
// Made once with std::make_shared; every timer, observer and asynchronous callback holds it weakly.
// Its operations live in the subsystem folders, one file per concern; the sections below follow them.
class AppDelegate final : public std::enable_shared_from_this<AppDelegate>,
                          public ApplicationDelegate,
                          public WindowDelegate,
                          public NavigationDelegate,
                          public UIDelegate,
                          public DownloadDelegate,
                          public NotificationDelegate,
                          public ScriptMessageHandler {
public:
    using Company = brindlow::Company;

    struct PendingSignIn {
        Url start;
        std::string verifier;
    };

    struct Heard {
        std::int64_t id = 0;
        Instant at;
    };

    explicit AppDelegate(Platform& platform);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    Platform& platform;

    // ---- State, in declaration order ----
    std::unique_ptr<Window> window;
    std::unique_ptr<MailView> web;
    std::int64_t after = 0;
    std::vector<std::int64_t> wait;
    std::set<std::string> told;
    std::optional<std::int64_t> chatAfter;
    std::int64_t mailCount = 0;
    std::int64_t chatCount = 0;
    std::int64_t websiteCount = 0;
    std::optional<std::set<std::string>> websiteSeen;
    std::int64_t websiteTick = 0;
    bool checkingMail = false;
    bool checkingChat = false;
    bool checkingWebsite = false;
    std::int64_t pollGeneration = 0;
    std::unique_ptr<Timer> retry;
    // An attachment's address until its destination is chosen, then the destination's absolute path.
    std::map<Download::Identity, std::string> openWhenDone;
    std::map<Download::Identity, std::string> landed;  // absolute path of the file being written
    std::map<std::string, std::shared_ptr<Download>> fetching;
    std::map<Download::Identity, std::string> fileNames;
    std::optional<PendingSignIn> pendingSignIn;
    std::optional<Instant> connectingSince;
    std::unique_ptr<Timer> swapWatch;
    Url redeemAt = settings().site;
    Url polling = settings().site;
    bool preparingSignIn = false;
    std::unique_ptr<Timer> progressTimer;
    std::shared_ptr<MenuItemHandle> loginItem;
    std::shared_ptr<MenuItemHandle> updateItem;
    std::unique_ptr<Observation> titleWatch;
    std::map<std::string, Company> across;
    bool acrossLabel = false;
    std::optional<Instant> acrossOff;
    bool usingAcross = false;
    bool checkingAcross = false;
    std::int64_t acrossGeneration = 0;
    std::vector<std::shared_ptr<CallWindow>> calls;
    std::map<std::string, std::vector<Heard>> heard;
    std::unique_ptr<HttpClient> session;  // made on first use: see http()

    // ---- app/: launch, menu, window and application commands ----
    void applicationDidFinishLaunching() override;
    void buildMenu();
    bool windowShouldClose(Window& closing) override;
    void windowWillClose(Window& closing) override;
    bool applicationShouldTerminateAfterLastWindowClosed() override;
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;
    void applicationDidBecomeActive() override;
    void showWindow();
    void zoomIn();
    void zoomOut();
    void zoomReset();
    void openInBrowser();
    void openSettings();
    void newEmail();
    void toggleLogin();
    void updateLoginItem();
    void restart();
    // The one shared HTTP client, made on first use.
    HttpClient& http();

    // ---- web/: set-up, script bridge, navigation policy, load recovery, panels, page commands ----
    WebConfiguration mailConfiguration();
    void didReceive(const ScriptMessage& message) override;
    void tellFrames(const std::string& event);
    void decideActionPolicy(WebView& view, const NavigationAction& action, Once<void(ActionPolicy)> decision) override;
    void decideResponsePolicy(WebView& view, const NavigationResponse& response,
                              Once<void(ResponsePolicy)> decision) override;
    void responseBecameDownload(WebView& view, const std::shared_ptr<Download>& download) override;
    void provisionalNavigationStarted(WebView& view) override;
    void newWindowRequested(WebView& view, const NavigationAction& action) override;
    void provisionalNavigationFailed(WebView& view, const NavigationError& error) override;
    void contentProcessEnded(WebView& view) override;
    void reload();
    bool runAlert(WebView& view, const std::string& message, const FrameInfo& frame, Once<void()> done) override;
    bool runConfirm(WebView& view, const std::string& message, const FrameInfo& frame, Once<void(bool)> done) override;
    bool runPrompt(WebView& view, const std::string& prompt, const std::optional<std::string>& defaultText,
                   const FrameInfo& frame, Once<void(std::optional<std::string>)> done) override;
    bool runOpenPanel(WebView& view, const OpenPanelParameters& parameters, const FrameInfo& frame,
                      Once<void(std::optional<std::vector<std::string>>)> done) override;
    void requestMediaCapture(WebView& view, const SecurityOrigin& origin, const FrameInfo& frame,
                             MediaCaptureType type, Once<void(PermissionDecision)> decision) override;
    void pageAskedToClose(WebView& view) override;
    std::vector<MenuItem> contextMenuItems(WebView& view) override;
    void go(const std::string& path);
    void open(const std::string& path);
    void open(const std::string& path, const std::string& company);

    // ---- signin/: browser hand-off, ticket redemption, sign-in swap ----
    void signIn(const Url& url);
    void waitingSays(const ScriptMessage& message);
    void openUrls(const std::vector<Url>& urls) override;
    void connect(const Url& url);

    // ---- polling/: poll loop, checks, announcements, badge, notifications, banner check ----
    void tick();
    Url pollBase();
    void signedOut();
    // The main web view's address; absent when nothing is loaded.
    std::optional<Url> shownAddress() const;
    void check();
    void checkChat();
    void checkWebsiteChats();
    void fetch(const Url& url, Once<void(HttpReply)> done);
    void mailReplied(std::int64_t generation, const HttpReply& reply);
    void chatReplied(std::int64_t generation, const HttpReply& reply);
    void websiteReplied(std::int64_t generation, const Url& base, bool summaryDue, const HttpReply& reply);
    void summaryReplied(std::int64_t generation, const HttpReply& reply);
    void announce(const MailReply& reply);
    void announceChat(const ChatReply& reply);
    void announceWebsiteChats(const WebsiteReply& reply);
    void notify(const std::string& thread, const std::string& title, const std::string& subtitle,
                const std::string& body, const Company& company, const std::string& path, bool quiet,
                const std::vector<std::int64_t>& mail);
    bool wasHeard(const std::string& host, const MailItem& item) const;
    void heardMail(const std::string& host, const nlohmann::json& values);
    void soundedHere(const std::string& host, const std::vector<std::int64_t>& ids);
    bool showingOwn(const std::optional<std::string>& company) const;
    void updateBadge();
    void checkAcross();
    void postJSON(const Url& address, std::optional<std::string> body, Once<void(HttpReply)> done);
    void acrossReplied(std::int64_t generation, const HttpReply& reply);
    void announceAcross(const std::vector<CompanyEntry>& companies);
    void signedOutAcross();
    void acrossChat(const std::optional<ChatSection>& section, Company& company, const std::string& id);
    void acrossMail(const std::optional<MailSection>& section, Company& company, const std::string& id);
    void acrossWebsite(const std::optional<WebsiteSection>& section, Company& company, const std::string& id);
    void checkBanners();
    void tellBannersOff(const std::string& build);
    // Posts a notification as the system would present it now (see willPresent).
    void deliver(NotificationRequest request);
    std::uint32_t willPresent(const NotificationRequest& request) override;
    void didReceive(const UserInfo& userInfo, Once<void()> done) override;

    // ---- downloads/: destination, naming, quarantine, progress ----
    void decideDestination(const std::shared_ptr<Download>& download, const DownloadResponse& response,
                           const std::string& suggestedName, Once<void(std::optional<std::string>)> path) override;
    void didFinish(const std::shared_ptr<Download>& download) override;
    void didFail(const std::shared_ptr<Download>& download) override;
    void tellPage(const std::string& stage, const std::shared_ptr<Download>& download);
    void watchProgress();

    // ---- calls/: call windows and their routing ----
    void openCall(const Url& url);
    void closeCalls();

    // ---- identity/: confirmation bridge ----
    void didReceiveWithReply(const ScriptMessage& message, ScriptReply reply) override;

    // ---- update/: update check ----
    void checkUpdate();
    void getUpdate();

private:
    // The two repeating timers of the launch; they run until the process ends.
    std::unique_ptr<Timer> pollTimer;
    std::unique_ptr<Timer> updateTimer;
};

}  // namespace brindlow
