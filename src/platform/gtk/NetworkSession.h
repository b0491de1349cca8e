#pragma once

#include <webkit/webkit.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/ExtraAuthority.h"
#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

// Network settings fixed at build time: an HTTP proxy and one more trusted CA, both empty in a
// release build (then the system's proxy settings and CAs alone apply).
struct NetworkSettings {
    std::string proxy;
    std::string extraCaPath;
};

// The one persistent network session of every web view: cookies, storage and cache under the
// user's data and cache folders for the application id, kept across runs.
class NetworkSession {
public:
    NetworkSession(const std::string& appId, const NetworkSettings& settings);
    NetworkSession(const NetworkSession&) = delete;
    NetworkSession& operator=(const NetworkSession&) = delete;

    WebKitNetworkSession* get() const { return session_.get(); }
    const ExtraAuthority& extraAuthority() const { return authority_; }
    const std::string& proxy() const { return proxy_; }

    // For a certificate the engine refused: when the extra CA vouches for it, lets the engine accept
    // it for host from now on. False when it does not, or when it was allowed already (the engine
    // then refused it for another reason, and trying again would loop).
    bool allowIfVouched(GTlsCertificate* certificate, const std::string& host);
    // Before the engine connects to host: a certificate allowed once that the extra CA also vouches
    // for this host (a server with one certificate for many names) is allowed for it now. The engine
    // reports refused certificates only for the main frame, so an iframe on another host of the same
    // server would otherwise never load.
    void prepareHost(const std::string& host);

private:
    Ref<WebKitNetworkSession> session_;
    ExtraAuthority authority_;
    std::string proxy_;
    void allow(GTlsCertificate* certificate, const std::string& pem, const std::string& host);

    std::set<std::pair<std::string, std::string>> allowed_;  // host, certificate PEM
    std::vector<std::pair<Ref<GTlsCertificate>, std::string>> vouched_;  // with its PEM
    std::set<std::string> prepared_;
};

}  // namespace brindlow::gtk
