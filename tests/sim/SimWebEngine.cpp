/*
 * Builds simulated web views, logs each with its handler names, and keeps a raw pointer beside a
 * weak token of the view's life.
 */
#include "SimWebEngine.h"

namespace brindlow::sim {

std::unique_ptr<WebView> SimWebEngine::makeWebView(const WebConfiguration& configuration) {
    std::string handlers;
    for (const auto& h : configuration.handlers) handlers += " " + h.name + (h.withReply ? "(reply)" : "");
    log_.add("engine.makeWebView" + handlers);
    auto view = std::make_unique<SimWebView>(log_, configuration);
    view->hasPeerConnections = peerConnections;
    views_.emplace_back(view.get(), view->lifetime());
    return view;
}

SimWebView* SimWebEngine::view(std::size_t index) const {
    // The token is checked first because the raw pointer outlives the view it names.
    if (index >= views_.size() || views_[index].second.expired()) return nullptr;
    return views_[index].first;
}

}  // namespace brindlow::sim
