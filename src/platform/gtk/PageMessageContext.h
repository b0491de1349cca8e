#pragma once

#include <webkit/webkit.h>

#include <string>
#include <vector>

#include "platform/gtk/PageMessageReceiver.h"
#include "platform/gtk/Ref.h"
#include "platform/gtk/WebAppAddresses.h"

namespace brindlow::gtk {

// A web context whose web processes run the shell's extension and give every frame the
// page-message handlers named here.
// Views of different handler sets need different contexts: the set travels to the web process once,
// when it starts.
// `webApp` lets the extension keep outside addresses out of the main frame (with no site it stops
// nothing); it marks the loads it stops with `secret` (see wire::stoppedScheme), which the page
// never sees.
Ref<WebKitWebContext> makePageMessageContext(const std::vector<PageHandlerName>& handlers,
                                             const WebAppAddresses& webApp, const std::string& secret);

}  // namespace brindlow::gtk
