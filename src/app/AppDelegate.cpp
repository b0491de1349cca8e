#include "app/AppDelegate.h"

namespace brindlow {

AppDelegate::AppDelegate(Platform& platform)
    : poller(std::make_shared<Poller>(platform, static_cast<Poller::Shell&>(*this))),
      browserSignIn(std::make_shared<SignIn>(platform, static_cast<SignIn::Shell&>(*this))),
      downloads(std::make_shared<Downloads>(platform, static_cast<Downloads::Shell&>(*this))),
      calls(std::make_shared<Calls>(platform)),
      confirmBridge(std::make_shared<ConfirmBridge>(platform, static_cast<ConfirmBridge::Shell&>(*this))),
      update(std::make_shared<UpdateCheck>(platform, static_cast<UpdateCheck::Shell&>(*this))),
      platform_(platform) {}

AppDelegate::~AppDelegate() = default;

std::optional<Url> AppDelegate::shownAddress() const { return web ? web->url() : std::nullopt; }

void AppDelegate::runInPage(const std::string& script) {
    if (web) web->page().evaluateJavaScript(script);
}

HttpClient& AppDelegate::http() {
    if (!session_) session_ = platform_.http.makeEphemeral();
    return *session_;
}

void AppDelegate::go(const std::string& hash) {
    if (web) web->go(hash);
}

void AppDelegate::open(const std::string& path) {
    if (web) web->open(path);
}

void AppDelegate::open(const std::string& path, const std::string& company) {
    if (web) web->open(path, company);
}

void AppDelegate::startDownload(const WebRequest& request, Once<void(std::shared_ptr<Download>)> started) {
    if (web) web->page().startDownload(request, std::move(started));
}

void AppDelegate::loadInMainView(const WebRequest& request) {
    if (web) web->page().load(request);
}

void AppDelegate::showInMainView(const std::string& html) {
    if (web) web->page().loadHTMLString(html);
}

void AppDelegate::reloadMainView() {
    if (web) web->reload();
}

void AppDelegate::stopMainView() {
    if (web) web->page().stopLoading();
}

}  // namespace brindlow
