/*
 * Plays a web view in memory: calls from the core are recorded in fields and in the shared log,
 * while the test-side methods play the page by calling the delegates and message handlers the core
 * registered. Delegates are held weakly and locked for each event, so an event without a live
 * delegate does nothing and its answer slot stays unanswered. Questions put to the core return
 * such a slot, which may fill during the call or later. Completions passed in by the core wait
 * until the test fires them, except that a peer-connection question is answered at once when an
 * answer is preset.
 */
#include "SimWebView.h"

#include <algorithm>

namespace brindlow::sim {

// Ends a title observation on destruction. It holds the observer map weakly, so an observation
// that outlives the view finds no map and does nothing.
class SimWebView::TitleObservation final : public Observation {
public:
    TitleObservation(std::weak_ptr<Observers> observers, std::uint64_t id) : observers_(std::move(observers)), id_(id) {}
    ~TitleObservation() override {
        if (auto observers = observers_.lock()) observers->erase(id_);
    }
    // A copy would erase the same id when destroyed and so end the observation while the other
    // object still lives.
    TitleObservation(const TitleObservation&) = delete;
    TitleObservation& operator=(const TitleObservation&) = delete;

private:
    std::weak_ptr<Observers> observers_;
    std::uint64_t id_;
};

SimWebView::SimWebView(SimLog& log, WebConfiguration configuration_) : configuration(std::move(configuration_)), log_(log) {}

void SimWebView::setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate) {
    navigationDelegate_ = std::move(delegate);
    log_.add("web.navigationDelegate");
}

void SimWebView::setUIDelegate(std::weak_ptr<UIDelegate> delegate) {
    uiDelegate_ = std::move(delegate);
    log_.add("web.uiDelegate");
}

void SimWebView::setAllowsBackForwardGestures(bool on) {
    backForwardGestures = on;
    log_.add(std::string("web.backForwardGestures ") + (on ? "on" : "off"));
}

void SimWebView::load(const WebRequest& request) {
    loads.push_back(request);
    // The address changes at once and no delegate is asked; a test that wants policy decisions
    // calls navigate() and respond() itself.
    currentUrl = request.url;
    log_.add("web.load " + request.url.absoluteString());
}

void SimWebView::loadHTMLString(const std::string& html) {
    htmlLoads.push_back(html);
    currentUrl = Url::parse("about:blank");
    log_.add("web.loadHTMLString");
}

void SimWebView::reload() {
    // Only counted: neither loads nor the current address changes.
    ++reloads;
    log_.add("web.reload");
}

void SimWebView::stopLoading() {
    ++stops;
    log_.add("web.stopLoading");
}

std::unique_ptr<Observation> SimWebView::observeTitle(std::function<void(std::optional<std::string>)> changed) {
    // Ids count up and are not reused, so ending an old observation cannot remove a newer
    // observer.
    const auto id = nextObserver_++;
    observers_->emplace(id, std::move(changed));
    log_.add("web.observeTitle");
    return std::make_unique<TitleObservation>(observers_, id);
}

void SimWebView::setPageZoom(double value) {
    zoom = value;
    log_.add("web.pageZoom");
}

void SimWebView::evaluateJavaScript(const std::string& script) {
    scripts.push_back(script);
    log_.add("web.evaluateJavaScript");
}

void SimWebView::startDownload(const WebRequest& request, Once<void(std::shared_ptr<Download>)> started) {
    // Request and completion are pushed together, so a request's position in downloadRequests is
    // the index downloadStarted() takes.
    downloadRequests.push_back(request);
    downloadStarts_.push_back(std::move(started));
    log_.add("web.startDownload " + request.url.absoluteString());
}

void SimWebView::removeAllScriptMessageHandlers() {
    // The configuration keeps its handler list for inspection; this flag alone makes handler()
    // find nothing.
    handlersRemoved = true;
    log_.add("web.removeAllScriptMessageHandlers");
}

void SimWebView::peerConnections(Once<void(bool available)> answer) {
    log_.add("web.peerConnections");
    // Tests whether an answer is present, not what it is: a preset false is answered at once, and
    // only an absent value queues the question.
    if (hasPeerConnections)
        answer(*hasPeerConnections);
    else
        peerQuestions_.push_back(std::move(answer));
}

bool SimWebView::answerPeerConnections(bool available) {
    if (peerQuestions_.empty()) return false;
    // The queue is emptied before anything is called, so a question asked from inside an answer
    // joins the fresh queue instead of changing the vector being walked.
    auto questions = std::move(peerQuestions_);
    peerQuestions_.clear();
    for (auto& question : questions) question(available);
    return true;
}

// Writes no log line, unlike load(), so page state staged by a test does not appear among the
// things the core did.
void SimWebView::show(std::optional<Url> url) { currentUrl = std::move(url); }

// Text that does not parse leaves the view without an address.
void SimWebView::show(const std::string& url) { currentUrl = Url::parse(url); }

void SimWebView::changeTitle(std::optional<std::string> title) {
    currentTitle = std::move(title);
    auto observers = *observers_;  // an observer may end its own observation
    // Observers are told in the order they registered, as the map is sorted by id. One added
    // during the round first hears of the next change.
    for (auto& [id, changed] : observers) changed(currentTitle);
}

AnswerSlot<ActionPolicy> SimWebView::navigate(const NavigationAction& action) {
    auto slot = answerSlot<ActionPolicy>();
    if (auto d = navigationDelegate()) d->decideActionPolicy(*this, action, recordInto(slot));
    return slot;
}

AnswerSlot<ResponsePolicy> SimWebView::respond(const NavigationResponse& response) {
    auto slot = answerSlot<ResponsePolicy>();
    if (auto d = navigationDelegate()) d->decideResponsePolicy(*this, response, recordInto(slot));
    return slot;
}

void SimWebView::becomeDownload(const std::shared_ptr<Download>& download) {
    if (auto d = navigationDelegate()) d->responseBecameDownload(*this, download);
}

void SimWebView::startProvisional() {
    if (auto d = navigationDelegate()) d->provisionalNavigationStarted(*this);
}

void SimWebView::failProvisional(const NavigationError& error) {
    if (auto d = navigationDelegate()) d->provisionalNavigationFailed(*this, error);
}

void SimWebView::endContentProcess() {
    if (auto d = navigationDelegate()) d->contentProcessEnded(*this);
}

void SimWebView::requestNewWindow(const NavigationAction& action) {
    if (auto d = uiDelegate()) d->newWindowRequested(*this, action);
}

bool SimWebView::downloadStarted(std::size_t index, std::shared_ptr<Download> download) {
    // The index is checked before the element is read, and an empty completion is refused rather
    // than called.
    if (index >= downloadStarts_.size() || !downloadStarts_[index]) return false;
    downloadStarts_[index](std::move(download));
    return true;
}

const MessageHandlerRegistration* SimWebView::handler(const std::string& name) const {
    if (handlersRemoved) return nullptr;
    // The first registration wins when a name occurs twice. The result points into
    // configuration.handlers, so it must not be kept across a change to that vector.
    auto it = std::find_if(configuration.handlers.begin(), configuration.handlers.end(),
                           [&](const auto& h) { return h.name == name; });
    return it == configuration.handlers.end() ? nullptr : &*it;
}

bool SimWebView::postMessage(const std::string& name, nlohmann::json body, FrameInfo frame) {
    const auto* registration = handler(name);
    // A handler registered with reply is refused here, and postMessageWithReply() refuses the
    // opposite kind, so a message sent the wrong way is never delivered.
    if (!registration || registration->withReply) return false;
    auto receiver = registration->handler.lock();
    if (!receiver) return false;
    receiver->didReceive(ScriptMessage{name, std::move(body), std::move(frame)});
    return true;
}

AnswerSlot<PageReply> SimWebView::postMessageWithReply(const std::string& name, nlohmann::json body, FrameInfo frame) {
    auto slot = answerSlot<PageReply>();
    const auto* registration = handler(name);
    if (!registration || !registration->withReply) return slot;
    if (auto receiver = registration->handler.lock()) {
        receiver->didReceiveWithReply(ScriptMessage{name, std::move(body), std::move(frame)},
                                      [slot](std::optional<nlohmann::json> value, std::optional<std::string> error) {
                                          slot->answered = true;
                                          // Counts each reply, so a second one shows as 2 while
                                          // value holds the latest.
                                          ++slot->times;
                                          slot->value = PageReply{std::move(value), std::move(error)};
                                      });
    }
    return slot;
}

std::pair<SimWebView::Panel, AnswerSlot<bool>> SimWebView::alert(const std::string& message, FrameInfo frame) {
    auto slot = answerSlot<bool>();
    Panel panel;
    // Without a live delegate taken stays false, which reads the same as a delegate that declines
    // the panel.
    if (auto d = uiDelegate())
        panel.taken = d->runAlert(*this, message, frame, [slot] {
            // An alert's completion carries no result, so true is recorded to mark that it was
            // called.
            slot->answered = true;
            ++slot->times;
            slot->value = true;
        });
    return {panel, slot};
}

std::pair<SimWebView::Panel, AnswerSlot<bool>> SimWebView::confirm(const std::string& message, FrameInfo frame) {
    auto slot = answerSlot<bool>();
    Panel panel;
    if (auto d = uiDelegate()) panel.taken = d->runConfirm(*this, message, frame, recordInto(slot));
    return {panel, slot};
}

std::pair<SimWebView::Panel, AnswerSlot<std::optional<std::string>>> SimWebView::prompt(
    const std::string& text, std::optional<std::string> defaultText, FrameInfo frame) {
    // The answer itself may be nullopt, so use the slot's answered flag to tell a reply without
    // text from no reply.
    auto slot = answerSlot<std::optional<std::string>>();
    Panel panel;
    if (auto d = uiDelegate()) panel.taken = d->runPrompt(*this, text, defaultText, frame, recordInto(slot));
    return {panel, slot};
}

std::pair<SimWebView::Panel, AnswerSlot<bool>> SimWebView::beforeUnload(FrameInfo frame) {
    auto slot = answerSlot<bool>();
    Panel panel;
    if (auto d = uiDelegate()) panel.taken = d->runBeforeUnloadConfirm(*this, frame, recordInto(slot));
    return {panel, slot};
}

std::pair<SimWebView::Panel, AnswerSlot<std::optional<std::vector<std::string>>>> SimWebView::chooseFiles(
    OpenPanelParameters parameters, FrameInfo frame) {
    auto slot = answerSlot<std::optional<std::vector<std::string>>>();
    Panel panel;
    if (auto d = uiDelegate()) panel.taken = d->runOpenPanel(*this, parameters, frame, recordInto(slot));
    return {panel, slot};
}

AnswerSlot<PermissionDecision> SimWebView::askMediaCapture(SecurityOrigin origin, FrameInfo frame,
                                                           MediaCaptureType type) {
    auto slot = answerSlot<PermissionDecision>();
    if (auto d = uiDelegate()) d->requestMediaCapture(*this, origin, frame, type, recordInto(slot));
    return slot;
}

void SimWebView::askToClose() {
    if (auto d = uiDelegate()) d->pageAskedToClose(*this);
}

std::vector<MenuItem> SimWebView::openContextMenu() {
    if (auto d = uiDelegate()) return d->contextMenuItems(*this);
    return {};
}

FrameInfo mainFrame(const std::string& protocol, const std::string& host, std::uint16_t port) {
    // The first field is the sole difference from subFrame(); both leave the last one absent.
    return FrameInfo{true, SecurityOrigin{protocol, host, port}, std::nullopt};
}

FrameInfo subFrame(const std::string& protocol, const std::string& host, std::uint16_t port) {
    return FrameInfo{false, SecurityOrigin{protocol, host, port}, std::nullopt};
}

}  // namespace brindlow::sim
