#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace brindlow {

class Crypto {
public:
    virtual ~Crypto() = default;
    virtual std::array<std::uint8_t, 32> sha256(std::span<const std::uint8_t> data) const = 0;
    // Standard Base64 (RFC 4648, with "=" padding) on one line.
    virtual std::string base64(std::span<const std::uint8_t> data) const = 0;
};

}  // namespace brindlow
