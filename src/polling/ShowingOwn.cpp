#include "app/AppDelegate.h"
#include "site/Classification.h"

namespace brindlow {

bool AppDelegate::showingOwn(const std::optional<std::string>& company) const {
    if (!platform.app.isActive() || !window || !window->isVisible()) return false;
    if (!company) return true;
    const std::string& domain = settings().appDomain;
    const auto site = SiteDoor::companyAddress(shownAddress(), domain);
    const auto host = site ? site->host() : std::nullopt;
    if (!host || host->size() <= domain.size() + 1) return false;
    return *company == host->substr(0, host->size() - domain.size() - 1);
}

}  // namespace brindlow
