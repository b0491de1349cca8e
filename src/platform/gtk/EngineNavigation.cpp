// Navigation policy, load progress and load failures of an EngineWebView.
//
// The engine's navigation action does not say whether it is for the main frame or an iframe, and
// the core's answer for an outside address depends on exactly that (an outside page in an iframe
// loads in place; in the main frame it goes to the browser). So an outside http(s) navigation is let
// through to its response, where the engine does tell the frame, and the core's action policy is
// asked there with the true frame; a cancel then stops the load before anything is shown and the
// main frame stays on its page. The web process extension goes one step further for the main frame:
// it stops such a request before it leaves and reports it here (through the UI process's own
// scheme, see EngineWebEngine), where the core's action policy is asked with the main frame as
// target. Every other navigation is decided when it starts; for those the main view's answer does
// not depend on the frame. A view configured with exact target frames (a call window, which lets no
// nested frame load) lets every http(s) navigation through to its response in the same way.
//
// The app's doors (its sign-in, sign-out and connect pages) are only the main frame's to go to, and a
// nested frame's request for one must not even leave, so neither the navigation question (which
// cannot tell the frame) nor the response (too late) can decide them. A navigation to a door is let
// go with no answer from the core; a nested frame's document request for it is then stopped by the
// engine's content rules before it leaves (ContentFilters), and the main frame's is stopped by the web
// process extension (sign-in, connect) or let go and reported (sign-out), whereupon the core's action
// policy is asked with the main frame as target. A door written in a way the rules do not match goes
// nowhere. A link activation reported with its frame lets the core decide at once.
#include <libsoup/soup.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string_view>

#include "platform/gtk/AnswerOnce.h"
#include "platform/gtk/ContentFilters.h"
#include "platform/gtk/EngineLoadError.h"
#include "platform/gtk/EngineWebView.h"
#include "platform/gtk/NetworkSession.h"
#include "platform/gtk/PageMessageWire.h"

namespace brindlow::gtk {

namespace {

constexpr std::size_t deferredRemembered = 16;
// A report of the page's request (a link click, window.open) counts for the engine's request that
// follows it at once; an older one is stale.
constexpr gint64 reportCountsFor = G_USEC_PER_SEC;

// The engine's policy decision, answered by the core, or with the engine's default (use) when the
// core's answer is dropped.
std::shared_ptr<AnswerOnce<Ref<WebKitPolicyDecision>>> decisionOnce(WebKitPolicyDecision* decision) {
    return answerOnce(Ref<WebKitPolicyDecision>::retain(decision), webkit_policy_decision_use);
}

HeaderFields headersOf(WebKitURIResponse* response) {
    HeaderFields fields;
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    if (!headers) return fields;
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) fields.emplace_back(name, value);
    return fields;
}

std::optional<Url> parsed(const char* uri) {
    return uri ? Url::parse(uri) : std::nullopt;
}

}  // namespace

gboolean EngineWebView::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                       gpointer self) {
    auto* me = static_cast<EngineWebView*>(self);
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        return me->decideNavigation(decision);
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        // Let it through to "create", which every new-window request reaches (window.open does
        // not come here at all) and which never makes a view.
        webkit_policy_decision_use(decision);
        return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        return me->decideResponse(decision);
    }
    return FALSE;
}

bool EngineWebView::decideNavigation(WebKitPolicyDecision* decision) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    NavigationAction asked;
    asked.url = parsed(uri);
    asked.linkActivated = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    // A redirect carries on the activation of the navigation it continues.
    if (webkit_navigation_action_is_redirect(action) && !deferred_.empty()) asked.linkActivated = deferred_.back().linkActivated;
    if (asked.url && asked.url->scheme() == "https") network_.prepareHost(asked.url->host().value_or(""));
    std::optional<FrameInfo> activatedIn = asked.linkActivated && uri ? takeActivation(uri) : std::nullopt;

    if (!activatedIn && !exactTargetFrames_ && webApp_.door(asked.url)) {
        if (!filters_.stopsNestedDoor(uri)) {
            webkit_policy_decision_ignore(decision);
            return true;
        }
        rememberDeferred({uri, asked.linkActivated});
        webkit_policy_decision_use(decision);
        return true;
    }
    if (!activatedIn && decidedAtResponse(asked.url)) {
        rememberDeferred({uri, asked.linkActivated});
        webkit_policy_decision_use(decision);
        return true;
    }

    auto delegate = navigationDelegate_.lock();
    asked.targetFrame = activatedIn ? *activatedIn : topFrame();
    if (isFormPost(action)) {
        // Unanswered, the POST would leave without its marks, as a request other than the one
        // asked for: it does not leave at all.
        auto once = answerOnce(Ref<WebKitPolicyDecision>::retain(decision), webkit_policy_decision_ignore);
        if (!delegate) return true;
        std::weak_ptr<Lifeline> life = lifeline_;
        delegate->decideActionPolicy(*this, asked, [once, life](ActionPolicy policy) {
            if (auto alive = life.lock(); alive && alive->view) alive->view->letFormPost(policy, once);
        });
        return true;
    }
    if (!delegate) return false;
    auto once = decisionOnce(decision);
    delegate->decideActionPolicy(*this, asked, [once](ActionPolicy policy) {
        switch (policy) {
        case ActionPolicy::allow: once->answer(webkit_policy_decision_use); break;
        case ActionPolicy::cancel: once->answer(webkit_policy_decision_ignore); break;
        case ActionPolicy::download: once->answer(webkit_policy_decision_download); break;
        }
    });
    return true;
}

// An outside http(s) navigation waits for its response, where the engine names its frame; in a view
// that needs the true frame of every navigation, every http(s) navigation does.
bool EngineWebView::decidedAtResponse(const std::optional<Url>& url) const {
    if (!url) return false;
    const std::string_view scheme = url->scheme();
    return (scheme == "http" || scheme == "https") && (exactTargetFrames_ || !webApp_.owns(url));
}

void EngineWebView::rememberDeferred(Deferred deferred) {
    deferred_.push_back(std::move(deferred));
    if (deferred_.size() > deferredRemembered) deferred_.pop_front();
}

std::optional<FrameInfo> EngineWebView::takeActivation(const std::string& uri, bool fresh) {
    for (auto it = activations_.rbegin(); it != activations_.rend(); ++it) {
        if (it->uri != uri) continue;
        const Activation taken = *it;
        activations_.erase(std::next(it).base());
        if (fresh && g_get_monotonic_time() - taken.at > reportCountsFor) return std::nullopt;
        return taken.frame;
    }
    return std::nullopt;
}

// The report of the window.open call that this very request answers: the newest, made just before.
// Every request uses up what was reported before it.
std::optional<FrameInfo> EngineWebView::takeOpen(const std::string& uri) {
    const auto opens = std::exchange(opens_, {});
    if (opens.empty() || opens.back().uri != uri || g_get_monotonic_time() - opens.back().at > reportCountsFor)
        return std::nullopt;
    return opens.back().frame;
}

bool EngineWebView::wasDeferred(const std::string& uri) const {
    return std::any_of(deferred_.begin(), deferred_.end(), [&](const Deferred& d) { return d.uri == uri; });
}

void EngineWebView::forgetDeferred(const std::string& uri) {
    std::erase_if(deferred_, [&](const Deferred& d) { return d.uri == uri; });
}

namespace {

FrameInfo reportedFrame(gboolean isMainFrame, const char* protocol, const char* host, guint16 port) {
    FrameInfo frame;
    frame.isMainFrame = isMainFrame != FALSE;
    frame.securityOrigin = SecurityOrigin{protocol, host, port};
    return frame;
}

template <typename... Out>
bool readReport(WebKitUserMessage* message, const char* type, const char* format, Out*... out) {
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(type))) return false;
    g_variant_get(parameters, format, out...);
    return true;
}

}  // namespace

gboolean EngineWebView::onUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self) {
    const char* name = webkit_user_message_get_name(message);
    if (g_strcmp0(name, wire::linkActivatedName) != 0 && g_strcmp0(name, wire::windowOpenName) != 0 &&
        g_strcmp0(name, wire::pageDialogName) != 0 && g_strcmp0(name, wire::signingOutName) != 0 &&
        g_strcmp0(name, wire::stoppedRedirectName) != 0)
        return FALSE;
    static_cast<EngineWebView*>(self)->heardFrameReport(message);
    return TRUE;
}

void EngineWebView::heardFrameReport(WebKitUserMessage* message) {
    const std::string_view name = webkit_user_message_get_name(message);
    const char* uri = nullptr;
    guchar kind = 0;
    gboolean isMainFrame = FALSE;
    const char* protocol = nullptr;
    const char* host = nullptr;
    guint16 port = 0;
    if (name == wire::signingOutName || name == wire::stoppedRedirectName) {
        const char* type = name == wire::signingOutName ? wire::signingOutType : wire::stoppedRedirectType;
        if (readReport(message, type, "(&s)", &uri)) decideMainFrameLoad(uri);
        return;
    }
    if (name == wire::pageDialogName) {
        if (readReport(message, wire::pageDialogType, "(y&sb&s&sq)", &kind, &uri, &isMainFrame, &protocol, &host, &port))
            dialogAsk_ = DialogAsk{kind, uri, reportedFrame(isMainFrame, protocol, host, port)};
        return;
    }
    const bool opening = name == wire::windowOpenName;
    if (!readReport(message, opening ? wire::windowOpenType : wire::linkActivatedType, "(&sb&s&sq)", &uri, &isMainFrame,
                    &protocol, &host, &port))
        return;
    FrameInfo frame = reportedFrame(isMainFrame, protocol, host, port);
    if (frame.isMainFrame) frame.request = url();
    std::deque<Activation>& reports = opening ? opens_ : activations_;
    reports.push_back({uri, frame, g_get_monotonic_time()});
    if (reports.size() > deferredRemembered) reports.pop_front();
}

bool EngineWebView::wasLinkActivated(const std::string& uri) const {
    for (auto it = deferred_.rbegin(); it != deferred_.rend(); ++it)
        if (it->uri == uri) return it->linkActivated;
    return false;
}

bool EngineWebView::decideResponse(WebKitPolicyDecision* decision) {
    auto delegate = navigationDelegate_.lock();
    if (!delegate) return false;
    auto* responseDecision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    WebKitURIRequest* request = webkit_response_policy_decision_get_request(responseDecision);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    const std::optional<Url> url = parsed(uri);
    if (!uri || !wasDeferred(uri) || !(decidedAtResponse(url) || webApp_.door(url))) {
        decideResponseAfterAction(decision);
        return true;
    }

    NavigationAction asked;
    asked.url = url;
    asked.linkActivated = wasLinkActivated(uri);
    FrameInfo frame;
    frame.isMainFrame = webkit_response_policy_decision_is_main_frame_main_resource(responseDecision);
    frame.request = url;
    frame.securityOrigin = SecurityOrigin{std::string(url->scheme()), url->host().value_or(""), url->port().value_or(0)};
    asked.targetFrame = frame;

    auto once = decisionOnce(decision);
    std::weak_ptr<Lifeline> life = lifeline_;
    delegate->decideActionPolicy(*this, asked, [once, life](ActionPolicy policy) {
        switch (policy) {
        case ActionPolicy::cancel: once->answer(webkit_policy_decision_ignore); return;
        case ActionPolicy::download: once->answer(webkit_policy_decision_download); return;
        case ActionPolicy::allow: break;
        }
        auto alive = life.lock();
        if (!alive || !alive->view) return;
        // Handed on to the response question, which answers it.
        once->answer([&](WebKitPolicyDecision* d) { alive->view->decideResponseAfterAction(d); });
    });
    return true;
}

void EngineWebView::decideResponseAfterAction(WebKitPolicyDecision* decision) {
    auto* responseDecision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(responseDecision);
    NavigationResponse asked;
    asked.url = parsed(webkit_uri_response_get_uri(response));
    asked.isHttp = asked.url && (asked.url->scheme() == "http" || asked.url->scheme() == "https");
    asked.statusCode = static_cast<int>(webkit_uri_response_get_status_code(response));
    asked.headers = headersOf(response);
    if (const char* mime = webkit_uri_response_get_mime_type(response)) asked.mimeType = mime;
    asked.canShowMIMEType = webkit_response_policy_decision_is_mime_type_supported(responseDecision);
    asked.isForMainFrame = webkit_response_policy_decision_is_main_frame_main_resource(responseDecision);

    auto once = decisionOnce(decision);
    auto delegate = navigationDelegate_.lock();
    if (!delegate) return;
    delegate->decideResponsePolicy(*this, asked, [once](ResponsePolicy policy) {
        once->answer(policy == ResponsePolicy::download ? webkit_policy_decision_download : webkit_policy_decision_use);
    });
}

void EngineWebView::load(const WebRequest& request) {
    if (!filtered_) {
        whenFiltered([this, request] { load(request); });
        return;
    }
    if (request.body) {
        loadFormPost(request);
        return;
    }
    formPost_.reset();
    auto engineRequest = Ref<WebKitURIRequest>::adopt(webkit_uri_request_new(request.url.absoluteString().c_str()));
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(engineRequest.get()))
        for (const auto& [name, value] : request.headers) soup_message_headers_replace(headers, name.c_str(), value.c_str());
    webkit_web_view_load_request(view_.get(), engineRequest.get());
    armTimeout(request.timeout);
}

void EngineWebView::armTimeout(double seconds) {
    loadTimeout_.stop();
    timedOut_ = false;
    if (seconds <= 0) return;
    // The engine has no per-load time-out: a load still waiting for its page is stopped here and
    // reported as a time-out, not as a cancel.
    loadTimeout_.afterWholeSeconds(std::chrono::seconds(std::lround(seconds)), [this] {
        timedOut_ = true;
        webkit_web_view_stop_loading(view_.get());
    });
}

void EngineWebView::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* me = static_cast<EngineWebView*>(self);
    // While a form post is on its way, the only load reported is its POST's start.
    if (me->formPost_ && !(me->formPost_->let && event == WEBKIT_LOAD_STARTED)) return;
    if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED) {
        me->loadTimeout_.stop();
        me->timedOut_ = false;
    }
    if (event == WEBKIT_LOAD_COMMITTED) {
        me->committed_ = true;
        me->askPeerConnections();
    }
    if (event != WEBKIT_LOAD_STARTED) return;
    me->formPost_.reset();
    if (auto delegate = me->navigationDelegate_.lock()) delegate->provisionalNavigationStarted(*me);
}

gboolean EngineWebView::onLoadFailed(WebKitWebView*, WebKitLoadEvent event, char*, GError* error, gpointer self) {
    auto* me = static_cast<EngineWebView*>(self);
    me->loadTimeout_.stop();
    const bool timedOut = std::exchange(me->timedOut_, false);
    // Only a load that never showed its page is a provisional failure; the engine's own error page
    // is never shown.
    if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_REDIRECTED) return TRUE;
    const NavigationError failure = navigationError(error, timedOut);
    if (auto delegate = me->navigationDelegate_.lock()) delegate->provisionalNavigationFailed(*me, failure);
    return TRUE;
}

gboolean EngineWebView::onLoadFailedWithTlsErrors(WebKitWebView* view, char* uri, GTlsCertificate* certificate,
                                                  GTlsCertificateFlags, gpointer self) {
    auto* me = static_cast<EngineWebView*>(self);
    const auto guri = Ref<GUri>::adopt(g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr));
    const std::string host = guri && g_uri_get_host(guri.get()) ? g_uri_get_host(guri.get()) : "";
    if (!me->network_.allowIfVouched(certificate, host)) return FALSE;
    webkit_web_view_load_uri(view, uri);
    return TRUE;
}

// The main frame's request for this address was stopped before it left, or (the app's sign-out page)
// is on its way out.
void EngineWebView::decideMainFrameLoad(const std::string& uri) {
    auto delegate = navigationDelegate_.lock();
    const std::optional<Url> url = Url::parse(uri);
    // Only a navigation this view let through on its way to the response is meant.
    const bool door = webApp_.door(url);
    if (!delegate || !wasDeferred(uri) || !(decidedAtResponse(url) || door)) return;
    // A door is decided once: here, not again at its response (a sign-out page ends the calls once).
    // A view of exact target frames decides every response still: what it shows is its own choice.
    if (door && !exactTargetFrames_) forgetDeferred(uri);
    NavigationAction asked;
    asked.url = url;
    asked.linkActivated = wasLinkActivated(uri);
    FrameInfo frame;
    frame.isMainFrame = true;
    frame.request = url;
    frame.securityOrigin = SecurityOrigin{std::string(url->scheme()), url->host().value_or(""), url->port().value_or(0)};
    asked.targetFrame = frame;
    // The request is stopped already (or, signing out, allowed to go), so the answer changes nothing
    // here: the core's rules never let an outside address, a sign-in or a connect page into the main
    // frame, and their side effects (the browser, a sign-in, the calls ended) are what counts.
    delegate->decideActionPolicy(*this, asked, [](ActionPolicy) {});
}

void EngineWebView::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    auto* me = static_cast<EngineWebView*>(self);
    if (auto delegate = me->navigationDelegate_.lock()) delegate->contentProcessEnded(*me);
}

}  // namespace brindlow::gtk
