#pragma once

#include <string>

namespace brindlow::gtk {

// Absolute path of the running executable ("" if the system does not say).
std::string executablePath();

// The folder of web process extensions that belongs to this executable: next to it when run from
// the build tree, under the install prefix's lib/brindlow when installed. "" when neither exists.
std::string webExtensionsDirectory();

}  // namespace brindlow::gtk
