#pragma once

#include <webkit/webkit.h>

#include <vector>

#include "platform/gtk/PageMessageReceiver.h"
#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

// A web context whose web processes run the shell's extension and give every frame the
// page-message handlers named here.
// Views of different handler sets need different contexts: the set travels to the web process once,
// when it starts.
Ref<WebKitWebContext> makePageMessageContext(const std::vector<PageHandlerName>& handlers);

}  // namespace brindlow::gtk
