#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/Url.h"

namespace brindlow {

// Where a frame's document comes from. The platform must report it truthfully, from the engine
// and not from anything the page could write; when it cannot, it must not deliver the event.
struct SecurityOrigin {
    std::string protocol{};  // without "://", e.g. "https"
    std::string host{};
    std::uint16_t port = 0;  // 0 when none is written

    friend bool operator==(const SecurityOrigin&, const SecurityOrigin&) = default;
};

// The frame a message, navigation or request comes from.
struct FrameInfo {
    bool isMainFrame = false;
    SecurityOrigin securityOrigin{};
    std::optional<Url> request{};  // the address the frame shows, when known
};

}  // namespace brindlow
