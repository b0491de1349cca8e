/*
 * Sets up the persistent web session on disk and lets the engine accept certificates that the
 * extra CA vouches for. A refused certificate arrives at allowIfVouched, which permits it for its
 * host and remembers it. prepareHost then tries the remembered ones on further hosts ahead of
 * their connections. Both go through allow, which keeps allowed_ in step with what the engine was
 * told.
 */
#include "platform/gtk/NetworkSession.h"

#include <algorithm>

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
        const auto proxySettings =
            Ref<WebKitNetworkProxySettings>::adopt(webkit_network_proxy_settings_new(proxy_.c_str(), nullptr));
        webkit_network_session_set_proxy_settings(session_.get(), WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxySettings.get());
    }
}

namespace {

std::string pemOf(GTlsCertificate* certificate) {
    char* text = nullptr;
    g_object_get(certificate, "certificate-pem", &text, nullptr);
    return takeString(text);
}

}  // namespace

bool NetworkSession::allowIfVouched(GTlsCertificate* certificate, const std::string& host) {
    if (!authority_.vouchesFor(certificate, host)) return false;
    const std::string pem = pemOf(certificate);
    if (pem.empty() || allowed_.count({host, pem}) > 0) return false;
    allow(certificate, pem, host);
    // Compared by PEM text, as the same certificate may come as a different object.
    const bool known = std::any_of(vouched_.begin(), vouched_.end(), [&](const auto& v) { return v.second == pem; });
    if (!known) {
        vouched_.emplace_back(Ref<GTlsCertificate>::retain(certificate), pem);
        // Hosts prepared earlier were not tried against this certificate, so they have to be
        // looked at again.
        prepared_.clear();
    }
    return true;
}

void NetworkSession::prepareHost(const std::string& host) {
    // A host enters prepared_ only once there is a certificate to try. Repeated calls for it then
    // end here until a new certificate clears the set.
    if (host.empty() || vouched_.empty() || !prepared_.insert(host).second) return;
    for (const auto& [certificate, pem] : vouched_) {
        if (allowed_.count({host, pem}) == 0 && authority_.vouchesFor(certificate.get(), host))
            allow(certificate.get(), pem, host);
    }
}

void NetworkSession::allow(GTlsCertificate* certificate, const std::string& pem, const std::string& host) {
    allowed_.emplace(host, pem);
    webkit_network_session_allow_tls_certificate_for_host(session_.get(), certificate, host.c_str());
}

}  // namespace brindlow::gtk
