#pragma once

#include "platform/Crypto.h"
#include "platform/Random.h"

namespace brindlow::gtk {

// The system's secure random generator and hashes, from OpenSSL.
class SystemRandom final : public Random {
public:
    std::string uuid() override;
    std::optional<std::vector<std::uint8_t>> secureBytes(std::size_t count) override;
};

class SystemCrypto final : public Crypto {
public:
    std::array<std::uint8_t, 32> sha256(std::span<const std::uint8_t> data) const override;
};

}  // namespace brindlow::gtk
