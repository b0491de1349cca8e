/*
 * Creates web views from a configuration, handing the caller sole ownership of each through the
 * returned unique_ptr.
 */
#pragma once

#include <memory>

#include "platform/WebConfiguration.h"
#include "platform/WebView.h"

namespace brindlow {

// Makes web views.
class WebEngine {
public:
    virtual ~WebEngine() = default;
    virtual std::unique_ptr<WebView> makeWebView(const WebConfiguration& configuration) = 0;
};

}  // namespace brindlow
