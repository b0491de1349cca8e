/*
 * Computes SHA-256 digests and base64 text with one OpenSSL call each, keeping no state.
 */
#include "platform/gtk/SystemCrypto.h"

#include <openssl/evp.h>

#include <limits>

namespace brindlow::gtk {

std::array<std::uint8_t, 32> SystemCrypto::sha256(std::span<const std::uint8_t> data) const {
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

// Input too long for that int comes back as an empty string, just as empty input does.
std::string SystemCrypto::base64(std::span<const std::uint8_t> data) const {
    // EVP_EncodeBlock takes an int length and writes four characters per three bytes and a NUL.
    if (data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 4 * 3)) return {};
    // Five bytes need (5 + 2) / 3 * 4 + 1 = 9: eight characters and the NUL, which the resize cuts
    // off.
    std::string text((data.size() + 2) / 3 * 4 + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data.data(),
                                        static_cast<int>(data.size()));
    text.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return text;
}

}  // namespace brindlow::gtk
