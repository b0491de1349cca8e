#pragma once

#include <optional>
#include <string>

#include "base/Url.h"
#include "site/Classification.h"

namespace brindlow::gtk {

// The web app's home address and company-site domain, from the build settings. They tell the web
// app's own addresses from outside ones, in the UI process and in the web process extension alike.
struct WebAppAddresses {
    std::optional<Url> site;
    std::string appDomain;

    // True for one of the app's own addresses (SiteDoor::own, the rule isLocal applies). A home
    // address that did not parse leaves the company-site domain alone.
    bool owns(const std::optional<Url>& url) const {
        return site ? SiteDoor::own(url, *site, appDomain) : SiteDoor::inApp(url, appDomain);
    }
    // True for the app's sign-in, sign-out and connect pages, where only the main frame goes.
    bool door(const std::optional<Url>& url) const { return site && SiteDoor::door(url, *site, appDomain); }
};

}  // namespace brindlow::gtk
