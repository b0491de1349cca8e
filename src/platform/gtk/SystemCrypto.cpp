#include "platform/gtk/SystemCrypto.h"

#include <openssl/evp.h>

namespace brindlow::gtk {

std::array<std::uint8_t, 32> SystemCrypto::sha256(std::span<const std::uint8_t> data) const {
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

}  // namespace brindlow::gtk
