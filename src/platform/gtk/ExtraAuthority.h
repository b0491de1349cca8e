#pragma once

#include <gio/gio.h>

#include <string>

#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

// One more certificate authority to trust besides the system's (demo and test builds only: the
// stand-in web app serves company sites through its own CA).
class ExtraAuthority {
public:
    // Empty path: no extra authority. An unreadable file trusts nothing more.
    explicit ExtraAuthority(const std::string& pemPath);

    bool present() const { return static_cast<bool>(database_); }
    // A database holding only this authority, for HTTP clients that take one.
    GTlsDatabase* database() const { return database_.get(); }
    // True when the certificate (with the chain it carries) is issued by this authority for host.
    bool vouchesFor(GTlsCertificate* certificate, const std::string& host) const;

private:
    Ref<GTlsDatabase> database_;
};

}  // namespace brindlow::gtk
