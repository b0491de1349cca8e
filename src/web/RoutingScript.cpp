#include "web/RoutingScript.h"

#include <nlohmann/json.hpp>

#include "base/Json.h"

namespace brindlow {

std::string scriptString(std::string_view text) {
    const std::string written = json::write(nlohmann::json(std::string(text)), json::Characters::asciiEscapes);
    std::string literal;
    literal.reserve(written.size());
    for (const char c : written) {
        // In the written text a "<" can only be a character of the string itself.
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
