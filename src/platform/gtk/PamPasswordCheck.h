#pragma once

#include <functional>
#include <string>

#include "base/SecretBytes.h"

namespace brindlow::gtk {

// The PAM service the shell checks passwords with. Installed as /etc/pam.d/brindlow where the
// installer may write there; without that file PAM itself falls back to the system's "other".
inline constexpr const char* pamService = "brindlow";

// What a PAM module tells the user while it checks ("Place your finger on the reader"), as it
// wrote it. Called on the thread that checks.
using PamMessage = std::function<void(const std::string& text)>;

// True when PAM's `service` authenticates `user` with `password` and lets the account in. Blocks,
// for as long as the service's modules take (PAM delays a failure on purpose; a module may wait for
// a finger or a server, or hang): never call it on the main loop nor on a worker that others wait
// for. The password is handed to PAM only; PAM wipes its copy, `password` stays the caller's to
// wipe. The modules' messages go to `told`.
bool pamAccepts(const std::string& service, const std::string& user, const SecretBytes& password,
                const PamMessage& told = {});

// The name of the user this process runs as; empty when the system does not know it.
std::string sessionOwner();

}  // namespace brindlow::gtk
