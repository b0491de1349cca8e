#pragma once

#include <optional>

#include "base/Url.h"

namespace brindlow {

// The address that fetches an attachment part as a file: the part's address with the query item
// "download=1" after any it already has. The existing query and fragment keep their exact text,
// so the server reads the other items as the page wrote them.
std::optional<Url> downloadAddress(const Url& part);

}  // namespace brindlow
