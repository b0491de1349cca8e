#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Answered.h"
#include "SimLog.h"
#include "platform/WebConfiguration.h"
#include "platform/WebView.h"

namespace brindlow::sim {

// What the core replied to a page message with reply.
struct PageReply {
    std::optional<nlohmann::json> value;
    std::optional<std::string> error;
};

// A web view that records what the core asks of it and lets a test play the page and the engine.
class SimWebView final : public WebView {
public:
    SimWebView(SimLog& log, WebConfiguration configuration);

    // ---- the contract ----
    void setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate) override;
    void setUIDelegate(std::weak_ptr<UIDelegate> delegate) override;
    void setAllowsBackForwardGestures(bool on) override;
    void load(const WebRequest& request) override;
    void loadHTMLString(const std::string& html) override;
    void reload() override;
    void stopLoading() override;
    std::optional<Url> url() const override { return currentUrl; }
    std::optional<std::string> title() const override { return currentTitle; }
    std::unique_ptr<Observation> observeTitle(std::function<void(std::optional<std::string>)> changed) override;
    double pageZoom() const override { return zoom; }
    void setPageZoom(double value) override;
    void evaluateJavaScript(const std::string& script) override;
    void startDownload(const WebRequest& request, Once<void(std::shared_ptr<Download>)> started) override;
    void removeAllScriptMessageHandlers() override;
    void peerConnections(Once<void(bool available)> answer) override;

    // ---- what the core did ----
    WebConfiguration configuration;
    std::vector<WebRequest> loads;
    std::vector<std::string> htmlLoads;
    std::vector<std::string> scripts;
    std::vector<WebRequest> downloadRequests;
    int reloads = 0;
    int stops = 0;
    bool backForwardGestures = false;
    bool handlersRemoved = false;

    // ---- page state, which a test may set ----
    std::optional<Url> currentUrl;
    std::optional<std::string> currentTitle;
    double zoom = 1.0;
    // What the engine says about peer connections: answered at once when set, else held until
    // answerPeerConnections().
    std::optional<bool> hasPeerConnections = true;

    std::shared_ptr<NavigationDelegate> navigationDelegate() const { return navigationDelegate_.lock(); }
    std::shared_ptr<UIDelegate> uiDelegate() const { return uiDelegate_.lock(); }
    std::size_t titleObservers() const { return observers_->size(); }
    // Expires when this view is destroyed.
    std::weak_ptr<int> lifetime() const { return alive_; }

    // ---- the test plays the page and the engine ----
    // Shows an address as if a page had loaded there (no policy callbacks).
    void show(std::optional<Url> url);
    void show(const std::string& url);
    // Changes the page title and tells the observers.
    void changeTitle(std::optional<std::string> title);

    AnswerSlot<ActionPolicy> navigate(const NavigationAction& action);
    AnswerSlot<ResponsePolicy> respond(const NavigationResponse& response);
    void becomeDownload(const std::shared_ptr<Download>& download);
    void startProvisional();
    void failProvisional(const NavigationError& error);
    void endContentProcess();
    void requestNewWindow(const NavigationAction& action);
    // Hands the download object to the completion of the index-th startDownload call.
    bool downloadStarted(std::size_t index, std::shared_ptr<Download> download);

    // Posts a page message; false when no handler of that name is registered or it has gone.
    bool postMessage(const std::string& name, nlohmann::json body, FrameInfo frame);
    // Posts a message to a handler registered with reply; the slot fills when the core replies.
    AnswerSlot<PageReply> postMessageWithReply(const std::string& name, nlohmann::json body, FrameInfo frame);

    struct Panel {
        bool taken = false;  // false: the engine's default panel would show
    };
    std::pair<Panel, AnswerSlot<bool>> alert(const std::string& message, FrameInfo frame = {});
    std::pair<Panel, AnswerSlot<bool>> confirm(const std::string& message, FrameInfo frame = {});
    std::pair<Panel, AnswerSlot<std::optional<std::string>>> prompt(const std::string& prompt,
                                                                    std::optional<std::string> defaultText,
                                                                    FrameInfo frame = {});
    // The page's beforeunload handler asks whether to leave.
    std::pair<Panel, AnswerSlot<bool>> beforeUnload(FrameInfo frame = {});
    std::pair<Panel, AnswerSlot<std::optional<std::vector<std::string>>>> chooseFiles(OpenPanelParameters parameters,
                                                                                     FrameInfo frame = {});
    AnswerSlot<PermissionDecision> askMediaCapture(SecurityOrigin origin, FrameInfo frame,
                                                   MediaCaptureType type = MediaCaptureType::cameraAndMicrophone);
    void askToClose();
    std::vector<MenuItem> openContextMenu();
    // Answers the questions about peer connections held so far; false when none was held.
    bool answerPeerConnections(bool available);

private:
    using Observers = std::map<std::uint64_t, std::function<void(std::optional<std::string>)>>;
    class TitleObservation;

    const MessageHandlerRegistration* handler(const std::string& name) const;

    SimLog& log_;
    std::weak_ptr<NavigationDelegate> navigationDelegate_;
    std::weak_ptr<UIDelegate> uiDelegate_;
    std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
    std::uint64_t nextObserver_ = 0;
    std::vector<Once<void(std::shared_ptr<Download>)>> downloadStarts_;
    std::vector<Once<void(bool)>> peerQuestions_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Frames a test can send messages from.
FrameInfo mainFrame(const std::string& protocol, const std::string& host, std::uint16_t port = 0);
FrameInfo subFrame(const std::string& protocol, const std::string& host, std::uint16_t port = 0);

}  // namespace brindlow::sim
