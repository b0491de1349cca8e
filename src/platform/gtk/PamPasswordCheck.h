#pragma once

#include <string>

#include "base/SecretBytes.h"

namespace brindlow::gtk {

// The PAM service the shell checks passwords with. Installed as /etc/pam.d/brindlow where the
// installer may write there; without that file PAM itself falls back to the system's "other".
inline constexpr const char* pamService = "brindlow";

// True when PAM's `service` authenticates `user` with `password` and lets the account in. Blocks
// (PAM delays a failure on purpose): never call it on the main loop. The password is handed to PAM
// only; PAM wipes its copy, `password` stays the caller's to wipe.
bool pamAccepts(const std::string& service, const std::string& user, const SecretBytes& password);

// The name of the user this process runs as; empty when the system does not know it.
std::string sessionOwner();

}  // namespace brindlow::gtk
