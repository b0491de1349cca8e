#include "app/AppDelegate.h"

#include <algorithm>

#include "site/Classification.h"
#include "web/RoutingScript.h"

namespace brindlow {

namespace {

// The place on the bare company-site domain for path, when the main web view shows a company site.
std::optional<Url> companyPlace(const MailView& web, const std::string& path) {
    const std::string& domain = settings().appDomain;
    const auto company = SiteDoor::companyAddress(web.url(), domain);
    if (!company) return std::nullopt;
    return SiteDoor::appPlace(*company, domain, path);
}

// A relative path from a notification resolved against the home address. Any other result (the
// text was itself an address, of any scheme or site) is refused: such a text must not turn a
// command to show a place of the app into loading something else.
std::optional<Url> homePlace(const std::string& relative) {
    const Url& home = settings().site;
    auto place = Url::resolve(relative, home);
    if (!place || !SiteDoor::isHome(place, home)) return std::nullopt;
    return place;
}

}  // namespace

std::vector<MenuItem> AppDelegate::contextMenuItems(WebView&) { return web ? web->willOpenMenu() : std::vector<MenuItem>{}; }

void AppDelegate::go(const std::string& path) {
    open("/mail/" + path);
}

void AppDelegate::open(const std::string& path) {
    if (window) window->makeKeyAndOrderFront();
    platform.app.activateIgnoringOtherApps();
    if (!web) return;
    if (const auto place = companyPlace(*web, path)) {
        web->load(WebRequest(*place));
        return;
    }
    if (!isLocal(web->url())) {
        if (const auto place = homePlace(path.substr(std::min(path.find_first_not_of('/'), path.size())))) {
            web->load(WebRequest(*place));
        }
        return;
    }
    web->evaluateJavaScript(routingScript(path));
}

void AppDelegate::open(const std::string& path, const std::string& company) {
    if (window) window->makeKeyAndOrderFront();
    platform.app.activateIgnoringOtherApps();
    if (!web || !SiteDoor::validName(company)) return;
    const std::string& domain = settings().appDomain;
    const auto address = Url::parse("https://" + company + "." + domain + "/");
    if (!address) return;
    if (const auto place = SiteDoor::appPlace(*address, domain, path)) web->load(WebRequest(*place));
}

}  // namespace brindlow
