#pragma once

#include "platform/Crypto.h"

namespace brindlow::sim {

// A plain SHA-256 (FIPS 180-4) and Base64 (RFC 4648), so tests can check results against
// published values.
class SimCrypto final : public Crypto {
public:
    std::array<std::uint8_t, 32> sha256(std::span<const std::uint8_t> data) const override;
    std::string base64(std::span<const std::uint8_t> data) const override;
};

}  // namespace brindlow::sim
