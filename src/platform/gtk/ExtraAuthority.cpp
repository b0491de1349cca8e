/*
 * Checks a server's certificate chain and host name against the authorities of one PEM file,
 * loaded once at construction.
 */
#include "platform/gtk/ExtraAuthority.h"

#include "platform/gtk/Owned.h"

namespace brindlow::gtk {

ExtraAuthority::ExtraAuthority(const std::string& pemPath) {
    // With no path, database_ stays unset and vouchesFor() always answers false.
    if (pemPath.empty()) return;
    database_ = Ref<GTlsDatabase>::adopt(g_tls_file_database_new(pemPath.c_str(), nullptr));
}

bool ExtraAuthority::vouchesFor(GTlsCertificate* certificate, const std::string& host) const {
    if (!database_ || !certificate || host.empty()) return false;
    // Only names the host the certificate must match; nothing is resolved or connected here.
    auto identity = Ref<GSocketConnectable>::adopt(g_network_address_new(host.c_str(), 443));
    GErrorPtr error;
    const GTlsCertificateFlags problems =
        g_tls_database_verify_chain(database_.get(), certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER,
                                    identity.get(), nullptr, G_TLS_DATABASE_VERIFY_NONE, nullptr, error.out());
    // A single flag, such as expiry or another host's name, is enough for a no.
    return !error && problems == 0;
}

}  // namespace brindlow::gtk
