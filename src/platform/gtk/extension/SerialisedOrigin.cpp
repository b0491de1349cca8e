/*
 * Splits an origin string into scheme, host and port, with an empty optional for whatever fails a
 * check. The scheme is cut off first, then the rest is screened for characters that do not belong
 * in an origin, and last a port is split from the host.
 */
#include "platform/gtk/extension/SerialisedOrigin.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace brindlow::gtk {

namespace {

bool isSchemeChar(char c) {
    // The cast matters for bytes above 127: std::isalnum is undefined for negative values other
    // than EOF.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::optional<OriginParts> splitOrigin(std::string_view serialised) {
    const auto separator = serialised.find("://");
    // Refusing a separator at 0 also guarantees that scheme.front() below has a character to read.
    if (separator == std::string_view::npos || separator == 0) return std::nullopt;
    const std::string_view scheme = serialised.substr(0, separator);
    if (!std::isalpha(static_cast<unsigned char>(scheme.front())) ||
        !std::all_of(scheme.begin(), scheme.end(), isSchemeChar))
        return std::nullopt;

    std::string_view authority = serialised.substr(separator + 3);
    if (authority.find_first_of("/?#@ ") != std::string_view::npos) return std::nullopt;

    std::string_view host = authority;
    std::string_view portText;
    const auto closing = authority.rfind(']');
    const auto colon = authority.rfind(':');
    // A colon counts as the port separator only after the closing bracket. In "[::1]:8080" the
    // bracket is at 4 and the last colon at 5, so the host is "[::1]"; in "[::1]" alone the last
    // colon is at 2 and the whole text stays the host.
    if (colon != std::string_view::npos && (closing == std::string_view::npos || colon > closing)) {
        host = authority.substr(0, colon);
        portText = authority.substr(colon + 1);
        if (portText.empty()) return std::nullopt;
    }

    OriginParts parts{std::string(scheme), std::string(host), 0};
    if (!portText.empty()) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
        // The end check refuses trailing text such as "80a", and the range check keeps the cast
        // below from wrapping 65536 to 0, which stands for no port.
        if (error != std::errc{} || end != portText.data() + portText.size() || value == 0 || value > 65535)
            return std::nullopt;
        parts.port = static_cast<std::uint16_t>(value);
    }
    return parts;
}

}  // namespace brindlow::gtk
