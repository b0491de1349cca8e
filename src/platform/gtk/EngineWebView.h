#pragma once

#include <webkit/webkit.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/WebConfiguration.h"
#include "platform/WebView.h"
#include "platform/gtk/AnswerOnce.h"
#include "platform/gtk/MainLoopSource.h"
#include "platform/gtk/PageMessageReceiver.h"
#include "platform/gtk/Ref.h"
#include "platform/gtk/SignalConnection.h"
#include "platform/gtk/WebAppAddresses.h"

namespace brindlow::gtk {

class ContentFilters;
class DownloadRegistry;
class EngineDownload;
class NetworkSession;

// A WebKitWebView behind the core's WebView contract. Owns the widget; everything on the main loop.
class EngineWebView final : public WebView {
public:
    // What the machine offers the view: no GPU (draw in software); the engine's fake camera and
    // microphone instead of real ones (test builds).
    struct Devices {
        bool softwareDrawing = false;
        bool mockCaptureDevices = false;
    };

    EngineWebView(WebKitWebContext* context, NetworkSession& network, DownloadRegistry& downloads,
                  ContentFilters& filters, WebAppAddresses webApp, const WebConfiguration& configuration,
                  Devices devices);
    EngineWebView(const EngineWebView&) = delete;
    EngineWebView& operator=(const EngineWebView&) = delete;
    ~EngineWebView() override;

    // The engine view behind a core view; null for a view of another platform.
    static EngineWebView* of(WebView& view);
    // The adapter that owns an engine view; null when none does.
    static EngineWebView* owning(WebKitWebView* view);

    GtkWidget* widget() const { return GTK_WIDGET(view_.get()); }

    void setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate) override;
    void setUIDelegate(std::weak_ptr<UIDelegate> delegate) override;
    void setAllowsBackForwardGestures(bool on) override;
    void load(const WebRequest& request) override;
    void loadHTMLString(const std::string& html) override;
    void reload() override;
    void stopLoading() override;
    std::optional<Url> url() const override;
    std::optional<std::string> title() const override;
    std::unique_ptr<Observation> observeTitle(std::function<void(std::optional<std::string>)> changed) override;
    double pageZoom() const override;
    void setPageZoom(double zoom) override;
    void evaluateJavaScript(const std::string& script) override;
    void startDownload(const WebRequest& request, Once<void(std::shared_ptr<Download>)> started) override;
    void removeAllScriptMessageHandlers() override;
    void peerConnections(Once<void(bool available)> answer) override;

    // Called by the download registry when a response of this view became a download.
    void responseBecameDownload(const std::shared_ptr<EngineDownload>& download);
    // The web process extension stopped the main frame's request for this address (an outside one,
    // the app's sign-in or connect page) before it left, or let it go and reported it (the app's
    // sign-out page); the navigation delegate decides what follows.
    void decideMainFrameLoad(const std::string& uri);
    // True while startDownload() hands a request to the engine.
    bool startingDownload() const { return startingDownload_; }

private:
    struct Lifeline {
        EngineWebView* view;
    };
    struct TitleWatch;
    class TitleObservation;
    // A handler of the client world; the engine's signal carries no name, so each has its own.
    struct ClientHandler {
        EngineWebView* view;
        MessageHandlerRegistration registration;
    };
    // A navigation let through to its response, where the engine tells which frame it is for.
    struct Deferred {
        std::string uri;
        bool linkActivated = false;
    };
    // A link activation or a call of window.open the web process extension reported, with the frame
    // it happened in and when (monotonic microseconds).
    struct Activation {
        std::string uri;
        FrameInfo frame;
        gint64 at = 0;
    };
    // A page dialog the web process extension reported, with the frame about to show it.
    struct DialogAsk {
        guchar kind = 0;
        std::string message;
        FrameInfo frame;
    };
    // A POST with a body on its way out through a page of ours (see FormPostPage): the page loads
    // and submits its form; until the POST is let go, no load of the view is reported (those are the
    // page's own, or the ends of what it replaced), and the first start after it is the POST's.
    struct FormPost {
        std::string address;
        HeaderFields marks;
        double timeout = 0;
        bool let = false;
    };

    void setUp(const WebConfiguration& configuration);
    // Runs now, or once the view's content filters are in place: no load leaves before.
    void whenFiltered(std::function<void()> run);
    void filtered();
    void receive(ReceivedPageMessage message, std::optional<PageReply> reply);
    void deliver(const MessageHandlerRegistration& registration, ScriptMessage message, std::optional<ScriptReply> reply);
    FrameInfo topFrame() const;

    // Navigation (EngineNavigation.cpp).
    bool decideNavigation(WebKitPolicyDecision* decision);
    bool decideResponse(WebKitPolicyDecision* decision);
    void decideResponseAfterAction(WebKitPolicyDecision* decision);
    void rememberDeferred(Deferred deferred);
    bool wasLinkActivated(const std::string& uri) const;
    bool decidedAtResponse(const std::optional<Url>& url) const;
    void armTimeout(double seconds);
    // Form posts (EngineFormPost.cpp).
    void loadFormPost(const WebRequest& request);
    bool isFormPost(WebKitNavigationAction* action) const;
    void letFormPost(ActionPolicy policy, std::shared_ptr<AnswerOnce<Ref<WebKitPolicyDecision>>> decision);

    static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
    static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean onLoadFailed(WebKitWebView* view, WebKitLoadEvent event, char* uri, GError* error, gpointer self);
    static gboolean onLoadFailedWithTlsErrors(WebKitWebView* view, char* uri, GTlsCertificate* certificate,
                                              GTlsCertificateFlags errors, gpointer self);
    static void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
    static gboolean onUserMessage(WebKitWebView* view, WebKitUserMessage* message, gpointer self);
    // `fresh`: only a report made just before counts.
    std::optional<FrameInfo> takeActivation(const std::string& uri, bool fresh = false);
    std::optional<FrameInfo> takeOpen(const std::string& uri);
    bool wasDeferred(const std::string& uri) const;
    void forgetDeferred(const std::string& uri);
    void heardFrameReport(WebKitUserMessage* message);
    // The frame that asked for this dialog, as the web process extension reported it just before; a
    // frame it cannot name, of no known origin, otherwise.
    FrameInfo dialogFrame(WebKitScriptDialogType type, const std::string& message);


    // Peer connections, asked of the engine in the shell's own script world.
    void askPeerConnections();
    static void onPeerConnectionsAnswered(GObject* view, GAsyncResult* result, gpointer life);

    // Panels and permissions (EnginePanels.cpp).
    static gboolean onScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
    static gboolean onRunFileChooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer self);
    static gboolean onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self);
    static gboolean onContextMenu(WebKitWebView* view, WebKitContextMenu* menu, WebKitHitTestResult* hit, gpointer self);
    static GtkWidget* onCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
    static void onClose(WebKitWebView* view, gpointer self);

    // Title and page messages of the isolated client world.
    static void onTitleChanged(GObject* view, GParamSpec* property, gpointer self);
    static void onScriptMessage(WebKitUserContentManager* manager, JSCValue* body, gpointer handler);
    static gboolean onScriptMessageWithReply(WebKitUserContentManager* manager, JSCValue* body,
                                             WebKitScriptMessageReply* reply, gpointer handler);
    void receiveClientMessage(const ClientHandler& entry, JSCValue* body, WebKitScriptMessageReply* reply);

    NetworkSession& network_;
    DownloadRegistry& downloads_;
    ContentFilters& filters_;
    WebAppAddresses webApp_;
    Ref<WebKitUserContentManager> contentManager_;
    Ref<WebKitWebView> view_;
    std::shared_ptr<Lifeline> lifeline_;
    std::weak_ptr<NavigationDelegate> navigationDelegate_;
    std::weak_ptr<UIDelegate> uiDelegate_;
    bool allowsMediaCapture_ = false;
    bool exactTargetFrames_ = false;
    std::vector<Once<void(bool)>> peerQuestions_;
    bool askingPeers_ = false;
    bool committed_ = false;  // a page has committed in this view

    std::vector<MessageHandlerRegistration> pageHandlers_;
    std::vector<std::unique_ptr<ClientHandler>> clientHandlers_;
    bool clientWorldMainFrameOnly_ = true;
    bool handlersRemoved_ = false;
    std::unique_ptr<PageMessageReceiver> receiver_;
    std::vector<SignalConnection> clientConnections_;

    std::shared_ptr<TitleWatch> titleWatch_;
    std::deque<Deferred> deferred_;
    std::deque<Activation> activations_;
    std::deque<Activation> opens_;
    std::optional<DialogAsk> dialogAsk_;
    bool filtered_ = false;
    std::vector<std::function<void()>> held_;
    MainLoopSource loadTimeout_;
    bool timedOut_ = false;
    bool startingDownload_ = false;
    std::optional<FormPost> formPost_;
    std::vector<SignalConnection> connections_;
};

}  // namespace brindlow::gtk
