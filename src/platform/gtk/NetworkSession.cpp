#include "platform/gtk/NetworkSession.h"

#include "platform/gtk/Owned.h"

namespace brindlow::gtk {

NetworkSession::NetworkSession(const std::string& appId, const NetworkSettings& settings)
    : authority_(settings.extraCaPath), proxy_(settings.proxy) {
    const std::string data = takeString(g_build_filename(g_get_user_data_dir(), appId.c_str(), "web", nullptr));
    const std::string cache = takeString(g_build_filename(g_get_user_cache_dir(), appId.c_str(), "web", nullptr));
    session_ = Ref<WebKitNetworkSession>::adopt(webkit_network_session_new(data.c_str(), cache.c_str()));

    // A persistent session keeps no cookies across runs unless told where to.
    const std::string cookies = takeString(g_build_filename(data.c_str(), "cookies.sqlite", nullptr));
    webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(session_.get()),
                                                 cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

    if (!proxy_.empty()) {
        WebKitNetworkProxySettings* proxySettings = webkit_network_proxy_settings_new(proxy_.c_str(), nullptr);
        webkit_network_session_set_proxy_settings(session_.get(), WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxySettings);
        webkit_network_proxy_settings_free(proxySettings);
    }
}

bool NetworkSession::allowIfVouched(GTlsCertificate* certificate, const std::string& host) {
    if (!authority_.vouchesFor(certificate, host)) return false;
    GCharPtr pem;
    {
        char* text = nullptr;
        g_object_get(certificate, "certificate-pem", &text, nullptr);
        pem.reset(text);
    }
    if (!pem || !allowed_.emplace(host, pem.get()).second) return false;
    webkit_network_session_allow_tls_certificate_for_host(session_.get(), certificate, host.c_str());
    return true;
}

}  // namespace brindlow::gtk
