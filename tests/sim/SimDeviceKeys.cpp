/*
 * Makes P-256 keys, derives their public points and signs with OpenSSL, and plays key hardware on
 * top of that. A software key is a bare 32-byte scalar that the caller holds; a hardware key is
 * the same kind of scalar kept in held_, while the caller gets only a name for it. The hardware
 * methods first record the reason they were handed, even if they then refuse, and do the actual
 * work through the software methods. For that reason refusesToSign stops both kinds of signature.
 */
#include "SimDeviceKeys.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>

#include <memory>

namespace brindlow::sim {

namespace {

// Turns an OpenSSL free function into a stateless unique_ptr deleter, so that each handle type
// below is released by its matching function on early returns too.
template <auto free>
struct Free {
    template <class T>
    void operator()(T* p) const { free(p); }
};
using Bignum = std::unique_ptr<BIGNUM, Free<BN_clear_free>>;
using Group = std::unique_ptr<EC_GROUP, Free<EC_GROUP_free>>;
using Point = std::unique_ptr<EC_POINT, Free<EC_POINT_free>>;
using Key = std::unique_ptr<EVP_PKEY, Free<EVP_PKEY_free>>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, Free<EVP_PKEY_CTX_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Free<EVP_MD_CTX_free>>;
using ParamBuilder = std::unique_ptr<OSSL_PARAM_BLD, Free<OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Free<OSSL_PARAM_free>>;

// Assembles an EVP key pair from a raw scalar and its matching uncompressed public point; the
// result is null when OpenSSL rejects them.
Key keyFrom(const SecretBytes& scalar, const PublicKeyBytes& publicKey) {
    const Bignum d(BN_bin2bn(scalar.bytes().data(), static_cast<int>(scalar.size()), nullptr));
    const ParamBuilder build(OSSL_PARAM_BLD_new());
    // prime256v1 is OpenSSL's name for P-256. The size of 0 makes the builder measure the string
    // itself.
    OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0);
    // The builder only keeps a pointer to the number until OSSL_PARAM_BLD_to_param copies it, so d
    // must live at least that long.
    OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_PRIV_KEY, d.get());
    OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, publicKey.data(), publicKey.size());
    const Params params(OSSL_PARAM_BLD_to_param(build.get()));
    const KeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_KEYPAIR, params.get()) != 1)
        return nullptr;
    return Key(key);
}

}  // namespace

SimDeviceKeys::SimDeviceKeys() {
    // The count is shared by all instances, so the first object is sim-computer-1 and the next
    // sim-computer-2, and a name wrapped by one is not found in the other.
    static int computers = 0;
    computer_ = "sim-computer-" + std::to_string(++computers);
}

std::optional<SecretBytes> SimDeviceKeys::makeSoftwareKey() {
    const Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    // Starting from null makes OpenSSL allocate the number. The Bignum below takes it over and
    // wipes it when freeing it.
    BIGNUM* raw = nullptr;
    if (!key || EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_PRIV_KEY, &raw) != 1) return std::nullopt;
    const Bignum d(raw);
    SecretBytes scalar(32);
    // Pads with leading zeros to the full 32 bytes. About one scalar in 256 has a zero top byte
    // and would come out shorter without the padding, and softwarePublicKey refuses other lengths.
    if (BN_bn2binpad(d.get(), scalar.bytes().data(), 32) != 32) return std::nullopt;
    return scalar;
}

std::optional<PublicKeyBytes> SimDeviceKeys::softwarePublicKey(const SecretBytes& scalar) {
    if (scalar.size() != 32) return std::nullopt;
    const Group group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
    const Bignum d(BN_bin2bn(scalar.bytes().data(), 32, nullptr));
    // A private scalar must lie between 1 and the group order minus 1, so zero and anything from
    // the order upwards give no key.
    if (BN_is_zero(d.get()) || BN_cmp(d.get(), EC_GROUP_get0_order(group.get())) >= 0) return std::nullopt;
    const Point point(EC_POINT_new(group.get()));
    PublicKeyBytes publicKey{};
    // Multiplies the curve's generator by the scalar. The uncompressed form is a 0x04 byte
    // followed by X and Y of 32 bytes each, 65 in all, and must fill publicKey exactly.
    if (EC_POINT_mul(group.get(), point.get(), d.get(), nullptr, nullptr, nullptr) != 1 ||
        EC_POINT_point2oct(group.get(), point.get(), POINT_CONVERSION_UNCOMPRESSED, publicKey.data(), publicKey.size(),
                           nullptr) != publicKey.size())
        return std::nullopt;
    return publicKey;
}

std::optional<std::vector<std::uint8_t>> SimDeviceKeys::softwareSignature(const SecretBytes& scalar,
                                                                          std::span<const std::uint8_t> data) {
    // Deriving the public key also checks the scalar's length and range, so an unusable scalar
    // ends here without a signature.
    const auto publicKey = softwarePublicKey(scalar);
    if (refusesToSign || !publicKey) return std::nullopt;
    const Key key = keyFrom(scalar, *publicKey);
    const DigestContext context(EVP_MD_CTX_new());
    std::size_t length = 0;
    // With no output buffer, EVP_DigestSign signs nothing and only reports the largest size the
    // signature can have.
    if (!key || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &length, data.data(), data.size()) != 1)
        return std::nullopt;
    std::vector<std::uint8_t> signature(length);
    if (EVP_DigestSign(context.get(), signature.data(), &length, data.data(), data.size()) != 1) return std::nullopt;
    // A DER-encoded ECDSA signature varies in length: for P-256 the bound is 72 bytes, but many
    // take 70 or 71. The unused tail has to go, or it would count as part of the signature.
    signature.resize(length);
    return signature;
}

const SecretBytes* SimDeviceKeys::held(std::span<const std::uint8_t> wrapped) const {
    auto it = held_.find(std::string(wrapped.begin(), wrapped.end()));
    return it == held_.end() ? nullptr : &it->second;
}

std::optional<std::vector<std::uint8_t>> SimDeviceKeys::makeHardwareKey(const Asking& asking) {
    askedWith.push_back(asking);
    if (refusesToMake) return std::nullopt;
    auto scalar = makeSoftwareKey();
    if (!scalar) return std::nullopt;
    // This name, for example sim-computer-1/key-1, is all the caller gets as the wrapped key. The
    // running count gives the next key a different one.
    const std::string name = computer_ + "/key-" + std::to_string(++hardwareKeysMade);
    held_.emplace(name, std::move(*scalar));
    return std::vector<std::uint8_t>(name.begin(), name.end());
}

std::optional<PublicKeyBytes> SimDeviceKeys::hardwarePublicKey(std::span<const std::uint8_t> wrapped,
                                                               const Asking& asking) {
    askedWith.push_back(asking);
    const SecretBytes* scalar = held(wrapped);
    // An unknown name and hardware that does not answer look the same to the caller;
    // hardwareAnswers tells them apart.
    if (!scalar || !answering) return std::nullopt;
    return softwarePublicKey(*scalar);
}

std::optional<std::vector<std::uint8_t>> SimDeviceKeys::hardwareSignature(std::span<const std::uint8_t> wrapped,
                                                                          std::span<const std::uint8_t> data,
                                                                          const Asking& asking) {
    askedWith.push_back(asking);
    const SecretBytes* scalar = held(wrapped);
    if (!scalar || !answering) return std::nullopt;
    return softwareSignature(*scalar, data);
}

}  // namespace brindlow::sim
