#include "calls/CallWindow.h"

#include "base/Settings.h"
#include "platform/Weakly.h"
#include "site/Classification.h"
#include "site/PageMessages.h"

namespace brindlow {

namespace {

constexpr Seconds grace = 2;
constexpr const char* untitled = "Brindlow";

// The web app may key on this name; it stays as the web app knows it.
constexpr const char* applicationName = "BrindlowMac/1.0";

WindowSpec callWindowSpec() {
    WindowSpec spec;
    spec.contentSize = {1100, 720};
    spec.minimumSize = {480, 420};
    spec.title = untitled;
    spec.centred = true;
    return spec;
}

// Where the engine has no peer connections, the call page loads but can never connect.
WindowBanner browserOffer() {
    return WindowBanner{
        .message = "This call can't connect in Brindlow on this computer",
        .informative = "The web engine installed here has no support for calls (WebRTC). "
                       "You can continue the call in your web browser.",
        .buttons = {"Continue in Browser", "Dismiss"},
    };
}

}  // namespace

const std::string CallWindow::leaveCloses =
    "document.addEventListener('click', (event) => {\n"
    "  if (!event.target.closest || !event.target.closest('button.leave')) return;\n"
    "  let waited = 0;\n"
    "  const gone = setInterval(() => {\n"
    "    waited += 100;\n"
    "    if (document.querySelector('button.leave') && waited < 3000) return;\n"
    "    clearInterval(gone); webkit.messageHandlers.callLeft.postMessage('left');\n"
    "  }, 100);\n"
    "}, true);\n"
    "let calling = false;\n"
    "new MutationObserver(() => {\n"
    "  const now = !!document.querySelector('button.leave');\n"
    "  if (now !== calling) { calling = now; webkit.messageHandlers.callOn?.postMessage(now); }\n"
    "}).observe(document.documentElement, { childList: true, subtree: true });";

CallWindow::CallWindow(Platform& platform, const Url& url, Closed closed_)
    : host(url.host().value_or("")), closed(std::move(closed_)), platform_(platform), opened_(url) {}

WebConfiguration CallWindow::callConfiguration() {
    const std::weak_ptr<ScriptMessageHandler> handler = weak_from_this();
    WebConfiguration configuration;
    configuration.handlers = {
        {std::string(handlerName(PageMessage::callLeft)), ContentWorld::defaultClient, false, handler},
        {std::string(handlerName(PageMessage::callOn)), ContentWorld::defaultClient, false, handler},
    };
    configuration.userScripts = {{leaveCloses, InjectionTime::documentEnd, true, ContentWorld::defaultClient}};
    configuration.applicationNameForUserAgent = applicationName;
    configuration.mediaNeedsUserGesture = false;
    configuration.throttlesWhenInactive = false;
    configuration.allowsMediaCapture = true;
    // Nested frames are never let in, so the one frame that can ask for the camera is the top one; their
    // requests never leave, so they carry the shared cookies nowhere.
    configuration.exactTargetFrames = true;
    configuration.loadsNestedFrames = false;
    return configuration;
}

std::shared_ptr<CallWindow> CallWindow::make(Platform& platform, const Url& url, Closed closed) {
    auto self = std::make_shared<CallWindow>(platform, url, std::move(closed));
    self->web_ = platform.web.makeWebView(self->callConfiguration());
    self->window_ = platform.app.makeWindow(callWindowSpec(), *self->web_);
    self->web_->setNavigationDelegate(self);
    self->web_->setUIDelegate(self);
    self->window_->setDelegate(self);
    self->titleWatch_ = self->web_->observeTitle(weakly(self, [](CallWindow& me, const std::optional<std::string>& title) {
        me.window_->setTitle(title && !title->empty() ? *title : std::string(untitled));
    }));
    self->web_->load(WebRequest(url));
    self->window_->makeKeyAndOrderFront();
    self->web_->peerConnections(weakly(self, [](CallWindow& me, bool available) {
        if (!available && !me.hasClosed_) me.offerBrowser();
    }));
    return self;
}

bool CallWindow::mine(const std::optional<Url>& url) const {
    const Settings& current = settings();
    if (!SiteDoor::callPage(url, current.site, current.appDomain)) return false;
    const auto urlHost = url->host();
    return urlHost && *urlHost == host;
}

void CallWindow::keepAwake(bool on) {
    if (on) {
        if (!awake_) awake_ = platform_.keepAwake.begin("A Brindlow call");
    } else {
        awake_.reset();
    }
}

void CallWindow::didReceive(const ScriptMessage& message) {
    if (!message.frameInfo.isMainFrame) return;
    if (pageMessage(message.name) == PageMessage::callOn) {
        keepAwake(message.body.is_boolean() && message.body.get<bool>());
        return;
    }
    closeSoon();
}

void CallWindow::closeSoon() {
    platform_.mainQueue.post(weakly(shared_from_this(), [](CallWindow& me) { me.window_->performClose(); }));
}

void CallWindow::decideActionPolicy(WebView&, const NavigationAction& action, Once<void(ActionPolicy)> decision) {
    const bool mainFrame = action.targetFrame && action.targetFrame->isMainFrame;
    if (mainFrame && (mine(action.url) || (action.url && action.url->absoluteString() == "about:blank"))) {
        decision(ActionPolicy::allow);
        return;
    }
    decision(ActionPolicy::cancel);
    if (action.linkActivated && SiteDoor::external(action.url)) platform_.opener.open(*action.url);
}

// What the engine does by itself: a page it cannot show does not load.
void CallWindow::decideResponsePolicy(WebView&, const NavigationResponse&, Once<void(ResponsePolicy)> decision) {
    decision(ResponsePolicy::allow);
}

// Never answered with download, so never called.
void CallWindow::responseBecameDownload(WebView&, const std::shared_ptr<Download>&) {}

void CallWindow::provisionalNavigationStarted(WebView&) {}

void CallWindow::provisionalNavigationFailed(WebView&, const NavigationError&) {}

// A dead page never keeps the computer awake; the reloaded page reports its call anew. It is
// reloaded after a wait that grows while it keeps dying soon after.
void CallWindow::contentProcessEnded(WebView&) {
    awake_.reset();
    const Seconds wait = crashes_.died(platform_.clock.now());
    reload_ = platform_.timers.oneShot(wait, weakly(shared_from_this(), [](CallWindow& me) {
                                           if (!me.hasClosed_) me.web_->reload();
                                       }));
}

// Only the call page itself (no nested frame ever loads here) opens a window without the user, and
// no more than a few a second, like the main window.
void CallWindow::newWindowRequested(WebView&, const NavigationAction& action) {
    const bool fromCallPage = action.sourceFrame && action.sourceFrame->isMainFrame;
    if (!action.userGesture && !fromCallPage) return;
    if (SiteDoor::external(action.url) && newWindows_.admit(platform_.clock.now())) platform_.opener.open(*action.url);
}

// The kind asked for does not matter: camera, microphone, the screen and the list of devices all go
// to the call page itself or to no one. What of the screen is shared, the desktop asks the user.
void CallWindow::requestMediaCapture(WebView&, const SecurityOrigin& origin, const FrameInfo& frame, MediaCaptureType,
                                     Once<void(PermissionDecision)> decision) {
    const bool granted = frame.isMainFrame && mine(frame.request) && mine(web_->url()) && origin.protocol == "https" &&
                         origin.host == host && (origin.port == 0 || origin.port == 443);
    decision(granted ? PermissionDecision::grant : PermissionDecision::deny);
}

bool CallWindow::runConfirm(WebView&, const std::string& message, const FrameInfo&, Once<void(bool)> done) {
    window_->showAlert(AlertSheet{.message = message, .informative = {}, .buttons = {"OK", "Cancel"}},
                      [done = std::move(done)](std::optional<std::size_t> button) mutable { done(button == 0U); });
    return true;
}

void CallWindow::pageAskedToClose(WebView&) {
    closeSoon();
}

bool CallWindow::windowShouldClose(Window&) {
    return true;
}

void CallWindow::windowWillClose(Window&) {
    // A window closes once; a close asked for again (a late message, the user) finds it closed.
    if (hasClosed_) return;
    hasClosed_ = true;
    titleWatch_.reset();
    web_->removeAllScriptMessageHandlers();
    awake_.reset();
    // Ends the call page, and with it its camera and microphone.
    web_->load(WebRequest(*Url::parse("about:blank")));
    grace_ = platform_.timers.oneShot(grace, weakly(shared_from_this(), [](CallWindow& me) { me.closed(me); }));
}

void CallWindow::offerBrowser() {
    window_->showBanner(browserOffer(), weakly(shared_from_this(), [](CallWindow& me, std::size_t button) {
                           if (button == 0) me.continueInBrowser();
                       }));
}

void CallWindow::continueInBrowser() {
    if (hasClosed_) return;
    // The call as the page shows it now, which may have moved on within the call.
    const std::optional<Url> shown = web_->url();
    platform_.opener.open(mine(shown) ? *shown : opened_);
    window_->performClose();
}

}  // namespace brindlow
