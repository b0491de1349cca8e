#include "web/PageOrigin.h"

#include <string>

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

bool fromBuiltInPage(const FrameInfo& frame) {
    const SecurityOrigin& origin = frame.securityOrigin;
    return frame.isMainFrame && origin.protocol.empty() && origin.host.empty() && origin.port == 0;
}

}  // namespace brindlow
