/*
 * Builds the subsystems and carries their requests to the main web view, through MailView itself
 * or through its page. The view is made at launch, not in the constructor, so each forwarding
 * method tests web_ first and does nothing without a view, while shownAddress then gives no
 * address.
 */
#include "app/AppDelegate.h"

namespace brindlow {

// The subsystems take the platform parameter, not platform_: members are initialised in
// declaration order, and platform_ is declared after them, so it is not yet bound here.
AppDelegate::AppDelegate(Platform& platform)
    : poller_(std::make_shared<Poller>(platform, static_cast<Poller::Shell&>(*this))),
      browserSignIn_(std::make_shared<SignIn>(platform, static_cast<SignIn::Shell&>(*this))),
      downloads_(std::make_shared<Downloads>(platform, static_cast<Downloads::Shell&>(*this))),
      calls_(std::make_shared<Calls>(platform)),
      confirmBridge_(std::make_shared<ConfirmBridge>(platform, static_cast<ConfirmBridge::Shell&>(*this))),
      update_(std::make_shared<UpdateCheck>(platform, static_cast<UpdateCheck::Shell&>(*this))),
      platform_(platform) {}

AppDelegate::~AppDelegate() = default;

std::optional<Url> AppDelegate::shownAddress() const { return web_ ? web_->url() : std::nullopt; }

void AppDelegate::runInPage(const std::string& script) {
    if (web_) web_->page().evaluateJavaScript(script);
}

// Made on the first call and then kept, so later callers share one client.
HttpClient& AppDelegate::http() {
    if (!session_) session_ = platform_.http.makeEphemeral();
    return *session_;
}

void AppDelegate::go(const std::string& hash) {
    if (web_) web_->go(hash);
}

void AppDelegate::open(const std::string& path) {
    if (web_) web_->open(path);
}

void AppDelegate::open(const std::string& path, const std::string& company) {
    if (web_) web_->open(path, company);
}

void AppDelegate::startDownload(const WebRequest& request, Once<void(std::shared_ptr<Download>)> started) {
    if (web_) web_->page().startDownload(request, std::move(started));
}

void AppDelegate::loadInMainView(const WebRequest& request) {
    if (web_) web_->page().load(request);
}

void AppDelegate::showInMainView(const std::string& html) {
    if (web_) web_->page().loadHTMLString(html);
}

void AppDelegate::reloadMainView() {
    if (web_) web_->reload();
}

void AppDelegate::stopMainView() {
    if (web_) web_->page().stopLoading();
}

}  // namespace brindlow
