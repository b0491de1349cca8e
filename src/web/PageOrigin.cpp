#include "web/PageOrigin.h"

#include <string>

#include "base/Settings.h"
#include "site/Classification.h"

namespace brindlow {

std::optional<Url> originAddress(const SecurityOrigin& origin) {
    if (origin.port != 0) return std::nullopt;
    return Url::parse(origin.protocol + "://" + origin.host + "/");
}

bool fromApp(const SecurityOrigin& origin) {
    const auto address = originAddress(origin);
    return address && isLocal(address);
}

std::string reportingHost(const FrameInfo& frame) {
    const std::string& host = frame.securityOrigin.host;
    // The engine's address of the frame names the company; only an address on the origin's own
    // host counts (a srcdoc or blank frame inherits its origin without one).
    if (frame.request && frame.request->host() == host) {
        if (const auto company = SiteDoor::companyAddress(frame.request, settings().appDomain))
            return company->host().value_or(host);
    }
    return host;
}

bool fromBuiltInPage(const FrameInfo& frame) {
    const SecurityOrigin& origin = frame.securityOrigin;
    return frame.isMainFrame && origin.protocol.empty() && origin.host.empty() && origin.port == 0;
}

}  // namespace brindlow
