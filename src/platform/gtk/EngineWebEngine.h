#pragma once

#include <webkit/webkit.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/WebEngine.h"
#include "platform/gtk/ContentFilters.h"
#include "platform/gtk/EngineDownload.h"
#include "platform/gtk/GpuDrawing.h"
#include "platform/gtk/NetworkSession.h"
#include "platform/gtk/Ref.h"
#include "platform/gtk/SignalConnection.h"
#include "platform/gtk/WebAppAddresses.h"

namespace brindlow::gtk {

// Makes the engine's web views, all in the one persistent network session. `drawing`, when given,
// says whether they draw in software. `mockCaptureDevices` (test builds only) gives views that may ask
// for the camera the engine's fake camera and microphone.
class EngineWebEngine final : public WebEngine {
public:
    EngineWebEngine(NetworkSession& network, WebAppAddresses webApp, const GpuDrawing* drawing = nullptr,
                    bool mockCaptureDevices = false);
    EngineWebEngine(const EngineWebEngine&) = delete;
    EngineWebEngine& operator=(const EngineWebEngine&) = delete;

    std::unique_ptr<WebView> makeWebView(const WebConfiguration& configuration) override;

private:
    static void onStoppedLoad(WebKitURISchemeRequest* request, gpointer self);
    static void onLoadedBeforeSpelling(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

    using HandlerSet = std::vector<std::tuple<std::string, bool, MessageSenders>>;

    NetworkSession& network_;
    WebAppAddresses webApp_;
    ContentFilters filters_;
    DownloadRegistry downloads_;
    std::string secret_;
    const GpuDrawing* drawing_;
    bool mockCaptureDevices_;
    // One web context per set of page-world handler names: the set reaches a web process when it starts.
    std::map<HandlerSet, Ref<WebKitWebContext>> contexts_;
    // The newest view of each context whose spelling waits for a loaded page.
    std::map<WebKitWebContext*, SignalConnection> spellingAfterLoad_;
};

}  // namespace brindlow::gtk
