#include "web/RoutingScript.h"

#include <nlohmann/json.hpp>

namespace brindlow {

std::string scriptString(std::string_view text) {
    const std::string json =
        nlohmann::json(std::string(text)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    std::string literal;
    literal.reserve(json.size());
    for (const char c : json) {
        // In the dumped text a "<" can only be a character of the string itself.
        if (c == '<') {
            literal += "\\u003c";
        } else {
            literal += c;
        }
    }
    return literal;
}

std::string routingScript(std::string_view path) {
    return "postMessage({ type: 'brindlow:go', path: " + scriptString(path) + " }, location.origin)";
}

}  // namespace brindlow
