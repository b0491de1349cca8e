#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brindlow::SiteDoor {

// The page the main web view shows while the user signs in in the system browser. browser is the
// default browser's display name, inserted escaped; "your browser" when there is none.
std::string waitingPage(const std::optional<std::string>& browser);

// text with "&", "<", ">", '"' and "'" replaced by their HTML entities; existing entities are
// escaped again.
std::string escaped(std::string_view text);

}  // namespace brindlow::SiteDoor
