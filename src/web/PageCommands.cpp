#include <algorithm>

#include "base/Settings.h"
#include "site/Classification.h"
#include "web/MailView.h"
#include "web/RoutingScript.h"

namespace brindlow {

namespace {

// The place on the bare company-site domain for path, when the main web view shows a company site.
std::optional<Url> companyPlace(const std::optional<Url>& shown, const std::string& path) {
    const std::string& domain = settings().appDomain;
    const auto company = SiteDoor::companyAddress(shown, domain);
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

void MailView::bringWindowForward() {
    if (Window* window = shell_.mainWindow()) window->makeKeyAndOrderFront();
    platform_.app.activateIgnoringOtherApps();
}

void MailView::go(const std::string& path) { open("/mail/" + path); }

void MailView::open(const std::string& path) {
    bringWindowForward();
    const std::optional<Url> shown = page_->url();
    if (const auto place = companyPlace(shown, path)) {
        page_->load(WebRequest(*place));
        return;
    }
    if (!isLocal(shown)) {
        if (const auto place = homePlace(path.substr(std::min(path.find_first_not_of('/'), path.size())))) {
            page_->load(WebRequest(*place));
        }
        return;
    }
    page_->evaluateJavaScript(routingScript(path));
}

void MailView::open(const std::string& path, const std::string& company) {
    bringWindowForward();
    if (!SiteDoor::validName(company)) return;
    const std::string& domain = settings().appDomain;
    const auto address = Url::parse("https://" + company + "." + domain + "/");
    if (!address) return;
    if (const auto place = SiteDoor::appPlace(*address, domain, path)) page_->load(WebRequest(*place));
}

}  // namespace brindlow
