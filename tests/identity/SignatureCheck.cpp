/*
 * Decodes the Base64 texts of a reply and checks with OpenSSL that a signature belongs to a public
 * key and a text. fromBase64 gives the raw bytes that verifies takes. verifies first settles the
 * outer form of key and signature, and only then builds an OpenSSL key and runs the check.
 */
#include "identity/SignatureCheck.h"

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace brindlow::test {

namespace {
// Turns an OpenSSL free function into a deleter type without state, so each unique_ptr below
// releases its object on early returns too.
template <auto free>
struct Free {
    template <class T>
    void operator()(T* p) const { free(p); }
};
}  // namespace

std::optional<std::vector<std::uint8_t>> fromBase64(const std::string& text) {
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0) return std::nullopt;
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    std::vector<std::uint8_t> bytes;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Padding counts as zero bits. An "=" anywhere else is not in the alphabet and ends the
        // decoding with none.
        const auto at = i < text.size() - padding ? alphabet.find(text[i]) : 0;
        if (at == std::string_view::npos) return std::nullopt;
        group = (group << 6) | static_cast<std::uint32_t>(at);
        if (i % 4 == 3) {
            // Four characters of 6 bits make 24 bits, written as three bytes. "TQ==" gives 4D 00
            // 00, and the resize below drops the two padding bytes to leave 4D.
            for (int shift = 16; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(group >> shift));
            group = 0;
        }
    }
    bytes.resize(bytes.size() - padding);
    return bytes;
}

bool verifies(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> data,
              std::span<const std::uint8_t> signature) {
    if (publicKey.size() != 65 || publicKey[0] != 0x04) return false;

    // Exactly one DER value: parsing it and writing it again gives the same bytes.
    const unsigned char* read = signature.data();
    std::unique_ptr<ECDSA_SIG, Free<ECDSA_SIG_free>> parsed(
        d2i_ECDSA_SIG(nullptr, &read, static_cast<long>(signature.size())));
    // d2i_ECDSA_SIG moves read past what it parsed, so bytes left over after the signature show
    // here.
    if (!parsed || read != signature.data() + signature.size()) return false;
    unsigned char* written = nullptr;
    const int length = i2d_ECDSA_SIG(parsed.get(), &written);
    const bool same = length == static_cast<int>(signature.size()) &&
                      std::equal(signature.begin(), signature.end(), written);
    OPENSSL_free(written);
    if (!same) return false;

    std::unique_ptr<OSSL_PARAM_BLD, Free<OSSL_PARAM_BLD_free>> build(OSSL_PARAM_BLD_new());
    OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0);
    OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, publicKey.data(), publicKey.size());
    std::unique_ptr<OSSL_PARAM, Free<OSSL_PARAM_free>> params(OSSL_PARAM_BLD_to_param(build.get()));
    std::unique_ptr<EVP_PKEY_CTX, Free<EVP_PKEY_CTX_free>> context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* raw = nullptr;
    if (EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
        return false;
    std::unique_ptr<EVP_PKEY, Free<EVP_PKEY_free>> key(raw);
    std::unique_ptr<EVP_MD_CTX, Free<EVP_MD_CTX_free>> digest(EVP_MD_CTX_new());
    // Only 1 means verified: a mismatch gives 0, and errors may be negative.
    return EVP_DigestVerifyInit(digest.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
           EVP_DigestVerify(digest.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
}

}  // namespace brindlow::test
