/*
 * Checks the size first, then the frame against the handler's MessageSenders value; it keeps no
 * state between calls.
 */
#include "platform/gtk/PageMessageAdmission.h"

#include <optional>
#include <string>

#include "platform/gtk/PageMessageWire.h"

namespace brindlow::gtk {

bool admitsPageMessage(MessageSenders senders, bool isMainFrame, const OriginParts& origin, std::size_t bodyBytes,
                       const WebAppAddresses& webApp) {
    if (bodyBytes > wire::pageMessageMostBytes) return false;
    switch (senders) {
    case MessageSenders::anyFrame:
        return true;
    case MessageSenders::builtInPage:
        return isMainFrame && origin == OriginParts{};
    case MessageSenders::appFrames:
        // The address built below carries only scheme and host, so an origin with a port, say
        // 8443, must be refused here or it would pass as the portless one.
        if (origin.port != 0 || origin.protocol.empty() || origin.host.empty()) return false;
        return webApp.owns(Url::parse(origin.protocol + "://" + origin.host + "/"));
    }
    return false;
}

}  // namespace brindlow::gtk
