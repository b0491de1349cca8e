#pragma once

#include <cstddef>

#include "platform/WebConfiguration.h"
#include "platform/gtk/WebAppAddresses.h"
#include "platform/gtk/extension/SerialisedOrigin.h"

namespace brindlow::gtk {

// Whether a page message may reach a handler that hears `senders`: from such a frame, and no larger
// than a page message may be. The web process extension asks before it sends a message to the view,
// the view again before it reads the message's body. `origin` is the frame's origin as the engine
// knows it; the shell's own pages have none (all empty). With no home address nothing counts as the
// app's own.
bool admitsPageMessage(MessageSenders senders, bool isMainFrame, const OriginParts& origin, std::size_t bodyBytes,
                       const WebAppAddresses& webApp);

}  // namespace brindlow::gtk
