/*
 * Builds web views that share one network session and download registry, and reuses a page message
 * context between views with the same page-world handlers.
 */
#include "platform/gtk/EngineFactory.h"

#include "app/Settings.h"
#include "platform/gtk/EngineWebView.h"
#include "platform/gtk/PageMessageContext.h"

namespace brindlow::gtk {

EngineFactory::EngineFactory(NetworkSession& network) : network_(network), downloads_(network.get()) {}

std::unique_ptr<WebView> EngineFactory::makeWebView(const WebConfiguration& configuration) {
    HandlerSet set;
    std::vector<PageHandlerName> names;
    for (const MessageHandlerRegistration& registration : configuration.handlers) {
        if (registration.world != ContentWorld::page) continue;
        set.emplace_back(registration.name, registration.withReply);
        names.push_back({registration.name, registration.withReply});
    }
    // The key holds name and withReply, so a handler that differs only in replying gets another
    // context. Settings are read only when a context is first made.
    auto& context = contexts_[set];
    if (!context) context = makePageMessageContext(names, settings().site.absoluteString(), settings().appDomain);
    return std::make_unique<EngineWebView>(context.get(), network_, downloads_, configuration);
}

}  // namespace brindlow::gtk
