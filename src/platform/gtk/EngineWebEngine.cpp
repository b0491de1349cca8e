#include "platform/gtk/EngineWebEngine.h"

#include "platform/gtk/EngineSpelling.h"
#include "platform/gtk/EngineWebView.h"
#include "platform/gtk/Owned.h"
#include "platform/gtk/PageMessageContext.h"
#include "platform/gtk/PageMessageWire.h"

namespace brindlow::gtk {

namespace {

// Beside the session's own cache: compiled anew at every start, from the build's addresses.
std::string filtersDirectory(WebKitNetworkSession* session) {
    const char* cache = webkit_website_data_manager_get_base_cache_directory(
        webkit_network_session_get_website_data_manager(session));
    return takeString(cache ? g_build_filename(cache, "content-filters", nullptr)
                            : g_build_filename(g_get_user_cache_dir(), "brindlow-content-filters", nullptr));
}

}  // namespace

EngineWebEngine::EngineWebEngine(NetworkSession& network, WebAppAddresses webApp, const GpuDrawing* drawing,
                                 bool mockCaptureDevices)
    : network_(network),
      webApp_(std::move(webApp)),
      filters_(webApp_, filtersDirectory(network.get())),
      downloads_(network.get()),
      secret_(takeString(g_uuid_string_random())),
      drawing_(drawing),
      mockCaptureDevices_(mockCaptureDevices) {}

std::unique_ptr<WebView> EngineWebEngine::makeWebView(const WebConfiguration& configuration) {
    HandlerSet set;
    std::vector<PageHandlerName> names;
    for (const MessageHandlerRegistration& registration : configuration.handlers) {
        if (registration.world != ContentWorld::page) continue;
        set.emplace_back(registration.name, registration.withReply, registration.senders);
        names.push_back({registration.name, registration.withReply, registration.senders});
    }
    auto& context = contexts_[set];
    if (!context) {
        context = makePageMessageContext(names, webApp_, secret_);
        webkit_web_context_register_uri_scheme(context.get(), wire::stoppedScheme, onStoppedLoad, this, nullptr);
    }
    auto view = std::make_unique<EngineWebView>(context.get(), network_, downloads_, filters_, webApp_, configuration,
                                                EngineWebView::Devices{drawing_ && drawing_->softwareOnly(), mockCaptureDevices_});
    // Loading the dictionaries takes the main loop about a tenth of a second, which the first page
    // would wait for: spelling starts once a page of the context has loaded.
    if (!webkit_web_context_get_spell_checking_enabled(context.get()))
        spellingAfterLoad_[context.get()] = SignalConnection(view->widget(), "load-changed",
                                                             G_CALLBACK(onLoadedBeforeSpelling), this);
    return view;
}

void EngineWebEngine::onLoadedBeforeSpelling(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    WebKitWebContext* context = webkit_web_view_get_context(view);
    checkSpelling(context, spellingLanguages(g_get_language_names()));
    // Ends this very handler, which GLib allows while it runs.
    static_cast<EngineWebEngine*>(self)->spellingAfterLoad_.erase(context);
}

void EngineWebEngine::onStoppedLoad(WebKitURISchemeRequest* request, gpointer self) {
    auto* me = static_cast<EngineWebEngine*>(self);
    const std::string uri = webkit_uri_scheme_request_get_uri(request);
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    EngineWebView* owner = view ? EngineWebView::owning(view) : nullptr;
    const GErrorPtr cancelled(g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, "Stopped"));
    webkit_uri_scheme_request_finish_error(request, cancelled.get());
    // Only the extension knows the secret: anything else asking for this scheme is refused and no more.
    const std::string prefix = std::string(wire::stoppedScheme) + ":" + me->secret_ + ":";
    if (!owner || uri.compare(0, prefix.size(), prefix) != 0) return;
    owner->decideMainFrameLoad(takeString(g_uri_unescape_string(uri.c_str() + prefix.size(), nullptr)));
}

}  // namespace brindlow::gtk
