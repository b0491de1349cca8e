#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace brindlow {

class Crypto {
public:
    virtual ~Crypto() = default;
    virtual std::array<std::uint8_t, 32> sha256(std::span<const std::uint8_t> data) const = 0;
};

}  // namespace brindlow
