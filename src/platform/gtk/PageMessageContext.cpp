/*
 * Builds a web context and packs the handler list, home address, domain and secret into one
 * GVariant, handed to the extension as its initialization data.
 */
#include "platform/gtk/PageMessageContext.h"

#include "platform/gtk/ExecutablePath.h"
#include "platform/gtk/PageMessageWire.h"

namespace brindlow::gtk {

Ref<WebKitWebContext> makePageMessageContext(const std::vector<PageHandlerName>& handlers,
                                             const WebAppAddresses& webApp, const std::string& secret) {
    auto context = Ref<WebKitWebContext>::adopt(webkit_web_context_new());
    const std::string directory = webExtensionsDirectory();
    // With no directory to load from, the context goes back without extension or user data.
    if (directory.empty()) return context;

    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(sby)"));
    for (const PageHandlerName& handler : handlers)
        g_variant_builder_add(&builder, "(sby)", handler.name.c_str(), handler.withReply,
                              static_cast<guchar>(handler.senders));
    const std::string site = webApp.site ? webApp.site->absoluteString() : std::string();
    // g_variant_new consumes the builder and returns a floating reference that the context takes
    // over, so neither is freed here. An absent site travels as an empty string.
    webkit_web_context_set_web_process_extensions_initialization_user_data(
        context.get(),
        g_variant_new(wire::userDataType, &builder, site.c_str(), webApp.appDomain.c_str(), secret.c_str()));
    webkit_web_context_set_web_process_extensions_directory(context.get(), directory.c_str());
    // The sandboxed web process cannot see the directory otherwise, and then silently loads nothing.
    webkit_web_context_add_path_to_sandbox(context.get(), directory.c_str(), TRUE);
    return context;
}

}  // namespace brindlow::gtk
