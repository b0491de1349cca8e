#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brindlow::gtk {

struct OriginParts {
    std::string protocol;
    std::string host;
    std::uint16_t port = 0;  // 0 when the origin has no explicit port

    friend bool operator==(const OriginParts&, const OriginParts&) = default;
};

// Splits a serialised origin ("https://acme.example.net", "http://[::1]:8080") into its parts.
// Absent for an opaque origin ("null") or anything else that is not scheme "://" host [":" port].
std::optional<OriginParts> splitOrigin(std::string_view serialised);

}  // namespace brindlow::gtk
