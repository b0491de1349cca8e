#pragma once

#include <string>

namespace brindlow::gtk {

// Absolute path of the running executable ("" if the system does not say).
std::string executablePath();

// The executable a link to a running program's binary names. Once a package upgrade has replaced
// the binary, the system's link names the old file with " (deleted)" added; the binary to start is
// the one now at the path without it.
std::string executableBehind(const std::string& link);

// The folder of web process extensions that belongs to this executable: next to it when run from
// the build tree, under the install prefix's lib/brindlow when installed. "" when neither exists.
std::string webExtensionsDirectory();

}  // namespace brindlow::gtk
