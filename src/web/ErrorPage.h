#pragma once

#include <string>
#include <string_view>

namespace brindlow {

// The built-in page shown while the web app cannot be reached; homeHost is the host of `site`.
std::string errorPage(std::string_view homeHost);

}  // namespace brindlow
