#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "SimLog.h"
#include "SimWebView.h"
#include "platform/WebEngine.h"

namespace brindlow::sim {

// Makes SimWebViews and keeps track of them while they live.
class SimWebEngine final : public WebEngine {
public:
    explicit SimWebEngine(SimLog& log) : log_(log) {}

    std::unique_ptr<WebView> makeWebView(const WebConfiguration& configuration) override;

    // The index-th view made, or null when it is gone.
    SimWebView* view(std::size_t index) const;
    std::size_t made() const { return views_.size(); }

    // What views made from now on say about peer connections (see SimWebView::hasPeerConnections).
    std::optional<bool> peerConnections = true;

private:
    SimLog& log_;
    std::vector<std::pair<SimWebView*, std::weak_ptr<int>>> views_;
};

}  // namespace brindlow::sim
