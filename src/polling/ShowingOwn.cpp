/*
 * Tells whether the user has the app in view and, when a company is given, whether its site is
 * shown.
 */
#include "base/Settings.h"
#include "polling/Announcer.h"
#include "site/Classification.h"

namespace brindlow {

bool Announcer::showingOwn(const std::optional<std::string>& company) const {
    const Window* window = shell_.mainWindow();
    if (!platform_.app.isActive() || !window || !window->isVisible()) return false;
    if (!company) return true;
    const std::string& domain = settings().appDomain;
    const auto site = SiteDoor::companyAddress(shell_.shownAddress(), domain);
    const auto host = site ? site->host() : std::nullopt;
    if (!host || host->size() <= domain.size() + 1) return false;
    // Cuts the dot and the domain: with a domain of 11 characters, a host of 16 keeps 4.
    return *company == host->substr(0, host->size() - domain.size() - 1);
}

}  // namespace brindlow
