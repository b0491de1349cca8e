#include "platform/gtk/SystemCrypto.h"

#include <openssl/evp.h>

namespace brindlow::gtk {

std::array<std::uint8_t, 32> SystemCrypto::sha256(std::span<const std::uint8_t> data) const {
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

std::string SystemCrypto::base64(std::span<const std::uint8_t> data) const {
    // EVP_EncodeBlock writes one line with padding and a closing NUL; 4 characters per 3 bytes.
    std::string text(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data.data(),
                                       static_cast<int>(data.size()));
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

}  // namespace brindlow::gtk
