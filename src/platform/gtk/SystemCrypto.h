#pragma once

#include "platform/Crypto.h"

namespace brindlow::gtk {

// The system's hashes and encodings, through OpenSSL.
class SystemCrypto final : public Crypto {
public:
    std::array<std::uint8_t, 32> sha256(std::span<const std::uint8_t> data) const override;
    std::string base64(std::span<const std::uint8_t> data) const override;
};

}  // namespace brindlow::gtk
