#pragma once

#include <optional>
#include <string>

#include "base/Instant.h"

namespace brindlow {

// A cookie as the web view's store hands it out.
struct Cookie {
    std::string name;
    std::string value;
    std::string domain;  // a leading "." marks a domain cookie
    std::string path;
    bool secure = false;
    std::optional<Instant> expiry;  // absent for a session cookie

    friend bool operator==(const Cookie&, const Cookie&) = default;
};

}  // namespace brindlow
