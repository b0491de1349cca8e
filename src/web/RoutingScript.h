#pragma once

#include <string>
#include <string_view>

namespace brindlow {

// `text` as a double-quoted script string literal that yields exactly that text for any input:
// everything outside printable ASCII is a \u escape (so U+2028/U+2029 cannot end a line) and "<" is
// escaped too (so "</script>" cannot close an enclosing element). Bytes that are not UTF-8 become
// U+FFFD.
std::string scriptString(std::string_view text);

// Script that asks the page to route itself to path, keeping its state: the page gets, on its own
// window and from its own origin, a message of type "brindlow:go" carrying path.
std::string routingScript(std::string_view path);

}  // namespace brindlow
