#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brindlow {

class Random {
public:
    virtual ~Random() = default;
    // A new random UUID in its 36-character upper-case text form.
    virtual std::string uuid() = 0;
    // Bytes from the system's secure generator; none when it fails.
    virtual std::optional<std::vector<std::uint8_t>> secureBytes(std::size_t count) = 0;
};

}  // namespace brindlow
