#include "platform/gtk/EngineWebView.h"

#include <algorithm>
#include <list>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/Json.h"
#include "platform/gtk/AnswerOnce.h"
#include "platform/gtk/ContentFilters.h"
#include "platform/gtk/EngineDownload.h"
#include "platform/gtk/NetworkSession.h"
#include "platform/gtk/Owned.h"
#include "platform/gtk/extension/SerialisedOrigin.h"

namespace brindlow::gtk {

namespace {

// The isolated world of the shell's own scripts and of the handlers only they can reach.
constexpr const char* clientWorld = "brindlow-client";

// The engine binds no key to undo and redo in a text field. Ctrl+Z and Ctrl+Shift+Z do them here once
// the page has had the key and left it alone, in a world of their own the page cannot reach.
constexpr const char* editingKeysWorld = "brindlow-editing-keys";
constexpr const char* editingKeysScript = R"js(addEventListener('keydown', (e) => {
  if (!e.ctrlKey || e.altKey || e.metaKey || e.key.toLowerCase() !== 'z') return;
  const command = e.shiftKey ? 'redo' : 'undo';
  setTimeout(() => { if (!e.defaultPrevented) document.execCommand(command); });
});)js";
constexpr const char* ownerKey = "brindlow-engine-web-view";

// Whole numbers become exact integers, as in every reply the core reads.
nlohmann::json parseBody(const std::string& json) { return json::parse(json).value_or(nlohmann::json()); }

SecurityOrigin originOf(const std::optional<Url>& url) {
    if (!url) return {};
    SecurityOrigin origin{std::string(url->scheme()), url->host().value_or(""), url->port().value_or(0)};
    return origin;
}

// The page's promise: settled by the core's answer, or rejected when the answer is dropped.
void settle(PageReply& reply, const std::optional<nlohmann::json>& value, const std::optional<std::string>& error) {
    if (value)
        reply.resolve(json::write(*value));
    else
        reply.reject(error.value_or("No reply"));
}

void rejectUnanswered(PageReply& reply) {
    reply.reject("No reply");
}

// The same for a handler of the client world, answered through the engine's own reply object.
// The same for a handler of the client world, answered through the engine's own reply object; reply
// values are made in the context the message came from.
void settle(WebKitScriptMessageReply* reply, JSCContext* context, const std::optional<nlohmann::json>& value,
            const std::optional<std::string>& error) {
    auto result = value ? Ref<JSCValue>::adopt(jsc_value_new_from_json(context, json::write(*value).c_str())) : Ref<JSCValue>();
    if (result)
        webkit_script_message_reply_return_value(reply, result.get());
    else
        webkit_script_message_reply_return_error_message(reply, error.value_or("No reply").c_str());
}

void rejectUnanswered(WebKitScriptMessageReply* reply) {
    webkit_script_message_reply_return_error_message(reply, "No reply");
}

void setFeature(WebKitSettings* settings, std::string_view identifier, bool on) {
    const auto features = Ref<WebKitFeatureList>::adopt(webkit_settings_get_all_features());
    for (gsize i = 0; i < webkit_feature_list_get_length(features.get()); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features.get(), i);
        if (identifier == webkit_feature_get_identifier(feature)) webkit_settings_set_feature_enabled(settings, feature, on);
    }
}

// A page of a background window runs as if in front: its timers keep their rate (the engine slows a
// hidden page's to one a second) and its CSS animations run. Nothing can stop the engine from
// pausing animation frames of a page it does not draw.
void keepRunningWhenHidden(WebKitSettings* settings) {
    setFeature(settings, "HiddenPageDOMTimerThrottling", false);
    setFeature(settings, "HiddenPageCSSAnimationSuspension", false);
    // GetUserMediaRequiresFocus stays on: no camera starts unseen; running streams go on while hidden.
}

// Whether this engine build has peer connections does not change while it runs.
std::optional<bool>& knownPeerConnections() {
    static std::optional<bool> known;
    return known;
}

}  // namespace

struct EngineWebView::TitleWatch {
    std::list<std::function<void(std::optional<std::string>)>> observers;
};

class EngineWebView::TitleObservation final : public Observation {
public:
    TitleObservation(std::weak_ptr<TitleWatch> watch, std::list<std::function<void(std::optional<std::string>)>>::iterator entry)
        : watch_(std::move(watch)), entry_(entry) {}
    ~TitleObservation() override {
        if (auto watch = watch_.lock()) *entry_ = nullptr;
    }

private:
    std::weak_ptr<TitleWatch> watch_;
    std::list<std::function<void(std::optional<std::string>)>>::iterator entry_;
};

EngineWebView::EngineWebView(WebKitWebContext* context, NetworkSession& network, DownloadRegistry& downloads,
                             ContentFilters& filters, WebAppAddresses webApp, const WebConfiguration& configuration,
                             Devices devices)
    : network_(network),
      downloads_(downloads),
      filters_(filters),
      webApp_(std::move(webApp)),
      contentManager_(Ref<WebKitUserContentManager>::adopt(webkit_user_content_manager_new())),
      lifeline_(std::make_shared<Lifeline>(Lifeline{this})),
      titleWatch_(std::make_shared<TitleWatch>()) {
    const auto owned = Ref<WebKitSettings>::adopt(webkit_settings_new());
    WebKitSettings* settings = owned.get();
    webkit_settings_set_media_playback_requires_user_gesture(settings, configuration.mediaNeedsUserGesture);
    // Otherwise the engine drops a window.open made without a user gesture (after an await, from a
    // timer) without a word. Every request for a window reaches the UI delegate, which never makes one.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    if (configuration.applicationNameForUserAgent) {
        const std::string& name = *configuration.applicationNameForUserAgent;
        const auto slash = name.find('/');
        webkit_settings_set_user_agent_with_application_details(
            settings, name.substr(0, slash).c_str(),
            slash == std::string::npos ? nullptr : name.substr(slash + 1).c_str());
    }
    allowsMediaCapture_ = configuration.allowsMediaCapture;
    webkit_settings_set_enable_media_stream(settings, allowsMediaCapture_);
    // WebRTC is off by default; an engine built without it has no peer connections either way.
    if (allowsMediaCapture_) webkit_settings_set_enable_webrtc(settings, TRUE);
    if (allowsMediaCapture_ && devices.mockCaptureDevices) webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
    // Without a GPU the engine's accelerated path composites in software GL, which costs the web
    // process about a hundred megabytes more than its plain software path and draws the same.
    if (devices.softwareDrawing)
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    if (!configuration.throttlesWhenInactive) keepRunningWhenHidden(settings);
    exactTargetFrames_ = configuration.exactTargetFrames;

    view_ = Ref<WebKitWebView>::sink(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
                                                                  "web-context", context,
                                                                  "network-session", network.get(),
                                                                  "user-content-manager", contentManager_.get(),
                                                                  "settings", settings,
                                                                  nullptr)));
    g_object_set_data(G_OBJECT(view_.get()), ownerKey, this);
    setUp(configuration);
    std::weak_ptr<Lifeline> life = lifeline_;
    filters_.attach(contentManager_.get(), configuration.loadsNestedFrames, [life] {
        if (auto alive = life.lock(); alive && alive->view) alive->view->filtered();
    });
}

void EngineWebView::whenFiltered(std::function<void()> run) {
    if (filtered_)
        run();
    else
        held_.push_back(std::move(run));
}

void EngineWebView::filtered() {
    filtered_ = true;
    for (auto& run : std::exchange(held_, {})) run();
}

EngineWebView::~EngineWebView() {
    loadTimeout_.stop();
    connections_.clear();
    clientConnections_.clear();
    receiver_.reset();
    g_object_set_data(G_OBJECT(view_.get()), ownerKey, nullptr);
    lifeline_->view = nullptr;
    if (GtkWidget* parent = gtk_widget_get_parent(widget())) {
        if (GTK_IS_WINDOW(parent))
            gtk_window_set_child(GTK_WINDOW(parent), nullptr);
        else if (GTK_IS_BOX(parent))
            gtk_box_remove(GTK_BOX(parent), widget());
    }
}

EngineWebView* EngineWebView::of(WebView& view) {
    return dynamic_cast<EngineWebView*>(&view);
}

EngineWebView* EngineWebView::owning(WebKitWebView* view) {
    return static_cast<EngineWebView*>(g_object_get_data(G_OBJECT(view), ownerKey));
}

void EngineWebView::setUp(const WebConfiguration& configuration) {
    const auto editingKeys = Ref<WebKitUserScript>::adopt(webkit_user_script_new_for_world(
        editingKeysScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        editingKeysWorld, nullptr, nullptr));
    webkit_user_content_manager_add_script(contentManager_.get(), editingKeys.get());
    for (const UserScript& script : configuration.userScripts) {
        const bool client = script.world == ContentWorld::defaultClient;
        if (client && !script.mainFrameOnly) clientWorldMainFrameOnly_ = false;
        const auto user = Ref<WebKitUserScript>::adopt(webkit_user_script_new_for_world(
            script.source.c_str(),
            script.mainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
            script.injectionTime == InjectionTime::documentStart ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
                                                                 : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
            client ? clientWorld : nullptr, nullptr, nullptr));
        webkit_user_content_manager_add_script(contentManager_.get(), user.get());
    }

    std::vector<PageHandlerName> pageNames;
    for (const MessageHandlerRegistration& registration : configuration.handlers) {
        if (registration.world == ContentWorld::page) {
            pageHandlers_.push_back(registration);
            pageNames.push_back({registration.name, registration.withReply, registration.senders});
            continue;
        }
        auto& handler = *clientHandlers_.emplace_back(std::make_unique<ClientHandler>(ClientHandler{this, registration}));
        const std::string signal = "script-message-received::" + registration.name;
        if (registration.withReply) {
            webkit_user_content_manager_register_script_message_handler_with_reply(
                contentManager_.get(), registration.name.c_str(), clientWorld);
            clientConnections_.emplace_back(contentManager_.get(), signal.c_str(),
                                            G_CALLBACK(onScriptMessageWithReply), &handler);
        } else {
            webkit_user_content_manager_register_script_message_handler(contentManager_.get(),
                                                                        registration.name.c_str(), clientWorld);
            clientConnections_.emplace_back(contentManager_.get(), signal.c_str(), G_CALLBACK(onScriptMessage),
                                            &handler);
        }
    }
    if (!pageNames.empty())
        receiver_ = std::make_unique<PageMessageReceiver>(
            view_.get(), pageNames, webApp_,
            [this](ReceivedPageMessage message, std::optional<PageReply> reply) { receive(std::move(message), std::move(reply)); });

    WebKitWebView* v = view_.get();
    connections_.emplace_back(v, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    connections_.emplace_back(v, "load-changed", G_CALLBACK(onLoadChanged), this);
    connections_.emplace_back(v, "load-failed", G_CALLBACK(onLoadFailed), this);
    connections_.emplace_back(v, "load-failed-with-tls-errors", G_CALLBACK(onLoadFailedWithTlsErrors), this);
    connections_.emplace_back(v, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
    connections_.emplace_back(v, "user-message-received", G_CALLBACK(onUserMessage), this);
    connections_.emplace_back(v, "script-dialog", G_CALLBACK(onScriptDialog), this);
    connections_.emplace_back(v, "run-file-chooser", G_CALLBACK(onRunFileChooser), this);
    connections_.emplace_back(v, "permission-request", G_CALLBACK(onPermissionRequest), this);
    connections_.emplace_back(v, "context-menu", G_CALLBACK(onContextMenu), this);
    connections_.emplace_back(v, "create", G_CALLBACK(onCreate), this);
    connections_.emplace_back(v, "close", G_CALLBACK(onClose), this);
    connections_.emplace_back(v, "notify::title", G_CALLBACK(onTitleChanged), this);
}

void EngineWebView::setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate) {
    navigationDelegate_ = std::move(delegate);
}

void EngineWebView::setUIDelegate(std::weak_ptr<UIDelegate> delegate) {
    uiDelegate_ = std::move(delegate);
}

void EngineWebView::setAllowsBackForwardGestures(bool on) {
    webkit_settings_set_enable_back_forward_navigation_gestures(webkit_web_view_get_settings(view_.get()), on);
}

void EngineWebView::loadHTMLString(const std::string& html) {
    if (!filtered_) {
        whenFiltered([this, html] { loadHTMLString(html); });
        return;
    }
    formPost_.reset();
    webkit_web_view_load_html(view_.get(), html.c_str(), nullptr);
}

void EngineWebView::reload() {
    if (!filtered_) {
        whenFiltered([this] { reload(); });
        return;
    }
    formPost_.reset();
    webkit_web_view_reload(view_.get());
}

void EngineWebView::stopLoading() {
    held_.clear();
    formPost_.reset();
    webkit_web_view_stop_loading(view_.get());
}

std::optional<Url> EngineWebView::url() const {
    const char* uri = webkit_web_view_get_uri(view_.get());
    return uri ? Url::parse(uri) : std::nullopt;
}

std::optional<std::string> EngineWebView::title() const {
    const char* text = webkit_web_view_get_title(view_.get());
    return text ? std::optional<std::string>(text) : std::nullopt;
}

std::unique_ptr<Observation> EngineWebView::observeTitle(std::function<void(std::optional<std::string>)> changed) {
    auto entry = titleWatch_->observers.insert(titleWatch_->observers.end(), std::move(changed));
    return std::make_unique<TitleObservation>(titleWatch_, entry);
}

void EngineWebView::onTitleChanged(GObject*, GParamSpec*, gpointer self) {
    auto* me = static_cast<EngineWebView*>(self);
    const std::optional<std::string> now = me->title();
    // An observer may end its own observation, or another's, while being told.
    auto watch = me->titleWatch_;
    for (auto it = watch->observers.begin(); it != watch->observers.end();) {
        if (*it) {
            auto observer = *it;
            observer(now);
            ++it;
        } else {
            it = watch->observers.erase(it);
        }
    }
}

double EngineWebView::pageZoom() const {
    return webkit_web_view_get_zoom_level(view_.get());
}

void EngineWebView::setPageZoom(double zoom) {
    webkit_web_view_set_zoom_level(view_.get(), zoom);
}

void EngineWebView::evaluateJavaScript(const std::string& script) {
    webkit_web_view_evaluate_javascript(view_.get(), script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

void EngineWebView::startDownload(const WebRequest& request, Once<void(std::shared_ptr<Download>)> started) {
    startingDownload_ = true;
    auto download = Ref<WebKitDownload>::adopt(
        webkit_web_view_download_uri(view_.get(), request.url.absoluteString().c_str()));
    startingDownload_ = false;
    if (!download) {
        started(nullptr);
        return;
    }
    auto adopted = downloads_.adopt(download.get());
    adopted->markRequested();
    started(adopted);
}

void EngineWebView::responseBecameDownload(const std::shared_ptr<EngineDownload>& download) {
    if (auto delegate = navigationDelegate_.lock()) delegate->responseBecameDownload(*this, download);
}

void EngineWebView::removeAllScriptMessageHandlers() {
    handlersRemoved_ = true;
    receiver_.reset();
    clientConnections_.clear();
    for (const auto& handler : clientHandlers_)
        webkit_user_content_manager_unregister_script_message_handler(
            contentManager_.get(), handler->registration.name.c_str(), clientWorld);
    clientHandlers_.clear();
    pageHandlers_.clear();
}

void EngineWebView::peerConnections(Once<void(bool available)> answer) {
    if (!allowsMediaCapture_) {
        answer(false);
        return;
    }
    if (const auto known = knownPeerConnections()) {
        answer(*known);
        return;
    }
    peerQuestions_.push_back(std::move(answer));
    if (committed_) askPeerConnections();
}

// In the shell's isolated world, whose globals no page script can replace, once a page has
// committed: asked earlier, the engine starts a web process for the empty first document and then
// swaps the page to another. A question that fails is asked again when the next page commits.
void EngineWebView::askPeerConnections() {
    if (askingPeers_ || peerQuestions_.empty()) return;
    askingPeers_ = true;
    static constexpr const char* probe = "typeof RTCPeerConnection === 'function'";
    auto* life = std::make_unique<std::weak_ptr<Lifeline>>(lifeline_).release();
    webkit_web_view_evaluate_javascript(view_.get(), probe, -1, clientWorld, nullptr, nullptr, onPeerConnectionsAnswered,
                                        life);
}

void EngineWebView::onPeerConnectionsAnswered(GObject* view, GAsyncResult* result, gpointer life) {
    const auto weak = std::unique_ptr<std::weak_ptr<Lifeline>>(static_cast<std::weak_ptr<Lifeline>*>(life));
    GErrorPtr error;
    const auto value = Ref<JSCValue>::adopt(
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
    auto alive = weak->lock();
    if (value && jsc_value_is_boolean(value.get())) knownPeerConnections() = jsc_value_to_boolean(value.get()) != FALSE;
    if (!alive || !alive->view) return;
    EngineWebView& me = *alive->view;
    me.askingPeers_ = false;
    const auto known = knownPeerConnections();
    if (!known) return;
    auto questions = std::move(me.peerQuestions_);
    me.peerQuestions_.clear();
    for (auto& question : questions) question(*known);
}

FrameInfo EngineWebView::topFrame() const {
    FrameInfo frame;
    frame.isMainFrame = true;
    frame.request = url();
    frame.securityOrigin = originOf(frame.request);
    return frame;
}

void EngineWebView::receive(ReceivedPageMessage message, std::optional<PageReply> reply) {
    const auto registration = std::find_if(pageHandlers_.begin(), pageHandlers_.end(),
                                           [&](const MessageHandlerRegistration& r) { return r.name == message.name; });
    if (registration == pageHandlers_.end()) return;

    ScriptMessage delivered;
    delivered.name = message.name;
    delivered.body = parseBody(message.bodyJson);
    delivered.frameInfo.isMainFrame = message.isMainFrame;
    delivered.frameInfo.securityOrigin = SecurityOrigin{message.protocol, message.host, message.port};
    if (!message.frameUri.empty()) delivered.frameInfo.request = Url::parse(message.frameUri);

    std::optional<ScriptReply> answer;
    if (reply) {
        auto once = answerOnce(std::move(*reply), rejectUnanswered);
        answer.emplace([once](std::optional<nlohmann::json> value, std::optional<std::string> error) {
            once->answer([&](PageReply& r) { settle(r, value, error); });
        });
    }
    deliver(*registration, std::move(delivered), std::move(answer));
}

void EngineWebView::deliver(const MessageHandlerRegistration& registration, ScriptMessage message,
                            std::optional<ScriptReply> reply) {
    auto handler = registration.handler.lock();
    if (!handler) return;
    if (registration.withReply && reply)
        handler->didReceiveWithReply(message, std::move(*reply));
    else
        handler->didReceive(message);
}

void EngineWebView::onScriptMessage(WebKitUserContentManager*, JSCValue* body, gpointer handler) {
    auto& entry = *static_cast<ClientHandler*>(handler);
    entry.view->receiveClientMessage(entry, body, nullptr);
}

gboolean EngineWebView::onScriptMessageWithReply(WebKitUserContentManager*, JSCValue* body,
                                                 WebKitScriptMessageReply* reply, gpointer handler) {
    auto& entry = *static_cast<ClientHandler*>(handler);
    entry.view->receiveClientMessage(entry, body, reply);
    return TRUE;
}

void EngineWebView::receiveClientMessage(const ClientHandler& entry, JSCValue* body, WebKitScriptMessageReply* reply) {
    // The engine names neither frame nor origin for these. Only the shell's own scripts can reach
    // the client world, so when all of them run in the top frame alone the sender is the top
    // frame; otherwise nothing truthful can be said and the message is not delivered.
    if (handlersRemoved_ || !clientWorldMainFrameOnly_) return;
    ScriptMessage message;
    message.name = entry.registration.name;
    message.body = parseBody(takeString(jsc_value_to_json(body, 0)));
    message.frameInfo = topFrame();

    std::optional<ScriptReply> answer;
    if (reply) {
        auto once = answerOnce(Ref<WebKitScriptMessageReply>::retain(reply), rejectUnanswered);
        auto context = Ref<JSCContext>::retain(jsc_value_get_context(body));
        answer.emplace([once, context](std::optional<nlohmann::json> value, std::optional<std::string> error) {
            once->answer([&](WebKitScriptMessageReply* r) { settle(r, context.get(), value, error); });
        });
    }
    deliver(entry.registration, std::move(message), std::move(answer));
}

}  // namespace brindlow::gtk
