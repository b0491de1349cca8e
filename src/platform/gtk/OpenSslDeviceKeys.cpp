/*
 * Makes P-256 keys and signs with them, either in software from a 32-byte scalar or in the TPM
 * through OpenSSL's tpm2 provider. No key stays loaded between calls: a call rebuilds it from the
 * scalar or wrapped blob it is given and frees it at the end. Software keys use OpenSSL's default
 * library context, while TPM keys use a separate one that tpm() sets up on first use and dropTpm()
 * takes down. That context and its providers are shared state, so the calls that work with the TPM
 * hold tpmUse_ meanwhile.
 */
#include "platform/gtk/OpenSslDeviceKeys.h"

#include <fcntl.h>
#include <unistd.h>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/ec.h>
#include <openssl/encoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/provider.h>

#include <array>
#include <memory>
#include <utility>

namespace brindlow::gtk {

namespace {

// The free function is part of the deleter's type, so the aliases below need no deleter object
// passed in, and an early return releases whatever was made up to then.
template <auto free>
struct FreeWithOpenSsl {
    template <class T>
    void operator()(T* p) const { free(p); }
};
using Bignum = std::unique_ptr<BIGNUM, FreeWithOpenSsl<BN_clear_free>>;
using Group = std::unique_ptr<EC_GROUP, FreeWithOpenSsl<EC_GROUP_free>>;
using Point = std::unique_ptr<EC_POINT, FreeWithOpenSsl<EC_POINT_free>>;
using Key = std::unique_ptr<EVP_PKEY, FreeWithOpenSsl<EVP_PKEY_free>>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, FreeWithOpenSsl<EVP_PKEY_CTX_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, FreeWithOpenSsl<EVP_MD_CTX_free>>;
using ParamBuilder = std::unique_ptr<OSSL_PARAM_BLD, FreeWithOpenSsl<OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, FreeWithOpenSsl<OSSL_PARAM_free>>;
using Encoder = std::unique_ptr<OSSL_ENCODER_CTX, FreeWithOpenSsl<OSSL_ENCODER_CTX_free>>;
using Decoder = std::unique_ptr<OSSL_DECODER_CTX, FreeWithOpenSsl<OSSL_DECODER_CTX_free>>;
using Rand = std::unique_ptr<EVP_RAND, FreeWithOpenSsl<EVP_RAND_free>>;
using RandContext = std::unique_ptr<EVP_RAND_CTX, FreeWithOpenSsl<EVP_RAND_CTX_free>>;

// Keys of the TPM are read, made and used by the tpm2 provider only: the default provider would
// read the blob as a plain key and then fail to sign with it.
constexpr const char* byTpm = "provider=tpm2";

// OpenSSL keeps failures in a per-thread queue; none of ours is reported anywhere, so each call
// leaves the queue as empty as it found it.
template <class F>
auto quietly(F f) {
    // The result is complete and the locals of f are gone before the queue is cleared, so errors
    // raised while freeing them are cleared as well.
    auto result = f();
    ERR_clear_error();
    return result;
}

std::optional<PublicKeyBytes> publicKeyOf(const EVP_PKEY* key) {
    PublicKeyBytes publicKey{};
    std::size_t length = 0;
    // Only the uncompressed form of a point is accepted: it begins with 0x04 and has to fill the
    // array exactly.
    if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, publicKey.data(), publicKey.size(), &length) != 1 ||
        length != publicKey.size() || publicKey[0] != 0x04)
        return std::nullopt;
    return publicKey;
}

// Signs the SHA-256 digest of data and returns the signature as the provider encodes it. A null
// context and null properties mean OpenSSL's default context and any provider; TPM keys pass their
// own context and byTpm.
std::optional<std::vector<std::uint8_t>> sign(EVP_PKEY* key, std::span<const std::uint8_t> data, OSSL_LIB_CTX* context,
                                              const char* properties) {
    const DigestContext digest(EVP_MD_CTX_new());
    std::size_t length = 0;
    if (!digest || EVP_DigestSignInit_ex(digest.get(), nullptr, "SHA256", context, properties, key, nullptr) != 1 ||
        EVP_DigestSign(digest.get(), nullptr, &length, data.data(), data.size()) != 1)
        return std::nullopt;
    std::vector<std::uint8_t> signature(length);
    if (EVP_DigestSign(digest.get(), signature.data(), &length, data.data(), data.size()) != 1) return std::nullopt;
    // The second call sets the real length, which may be smaller: a DER signature for P-256 has
    // room for 72 bytes but often takes 70 or 71.
    signature.resize(length);
    return signature;
}

// The private scalar as a number, or null when it is not one of P-256 (0 < d < n).
Bignum scalarOf(const SecretBytes& scalar, const EC_GROUP* group) {
    if (scalar.size() != 32) return nullptr;
    // A number made this way is marked as secure, and the parameter builder in softwareKey keeps
    // numbers so marked in its secure block.
    Bignum d(BN_secure_new());
    if (!d || !BN_bin2bn(scalar.bytes().data(), 32, d.get())) return nullptr;
    if (BN_is_zero(d.get()) || BN_cmp(d.get(), EC_GROUP_get0_order(group)) >= 0) return nullptr;
    return d;
}

// Rebuilds a full key pair from the scalar alone by computing the public point, which is also
// written to publicKey. When the result is null, publicKey may be unset or partly worked out and
// must not be used.
Key softwareKey(const SecretBytes& scalar, PublicKeyBytes& publicKey) {
    const Group group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
    if (!group) return nullptr;
    const Bignum d = scalarOf(scalar, group.get());
    const Point point(EC_POINT_new(group.get()));
    // With a null second point this computes d times the curve's generator, which is the public
    // key.
    if (!d || !point || EC_POINT_mul(group.get(), point.get(), d.get(), nullptr, nullptr, nullptr) != 1 ||
        EC_POINT_point2oct(group.get(), point.get(), POINT_CONVERSION_UNCOMPRESSED, publicKey.data(), publicKey.size(),
                           nullptr) != publicKey.size())
        return nullptr;
    const ParamBuilder build(OSSL_PARAM_BLD_new());
    // The builder keeps pointers to d and publicKey and copies their contents only in
    // OSSL_PARAM_BLD_to_param, so both have to stay alive and unchanged until then.
    if (!build || OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) != 1 ||
        OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_PRIV_KEY, d.get()) != 1 ||
        OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, publicKey.data(), publicKey.size()) != 1)
        return nullptr;
    // The parameters hold a copy of the scalar, in memory that is wiped when they are freed.
    const Params params(OSSL_PARAM_BLD_to_param(build.get()));
    const KeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_KEYPAIR, params.get()) != 1)
        return nullptr;
    return Key(key);
}

// Loads a key from the DER blob that makeHardwareKey returned. The context has to be the one from
// tpm(), since byTpm finds a provider only where tpm2 is loaded. The result is null if the blob
// cannot be decoded.
Key tpmKey(OSSL_LIB_CTX* context, std::span<const std::uint8_t> wrapped) {
    EVP_PKEY* key = nullptr;
    const Decoder decoder(
        OSSL_DECODER_CTX_new_for_pkey(&key, "DER", nullptr, "EC", EVP_PKEY_KEYPAIR, context, byTpm));
    // The decoder moves the pointer and lowers the length as it reads, so it works on local
    // copies.
    const unsigned char* data = wrapped.data();
    std::size_t length = wrapped.size();
    if (!decoder || OSSL_DECODER_from_data(decoder.get(), &data, &length) != 1) {
        // A failed decode may still have set the key; freeing null does nothing.
        EVP_PKEY_free(key);
        return nullptr;
    }
    return Key(key);
}

}  // namespace

OpenSslDeviceKeys::OpenSslDeviceKeys(std::string tpmDevice) : tpmDevice_(std::move(tpmDevice)) {}

OpenSslDeviceKeys::~OpenSslDeviceKeys() { dropTpm(); }

bool OpenSslDeviceKeys::hardwareAvailable() const {
    // The object is never const itself; the decision is made once, on first asking.
    std::call_once(decided_, [this] { hardware_ = const_cast<OpenSslDeviceKeys*>(this)->tpmUsable(); });
    return hardware_;
}

// Without the provider every key of the TPM would fail to be made, so a TPM it cannot reach counts
// as none and the software key is used.
bool OpenSslDeviceKeys::tpmUsable() {
    // Opening only tests that the device exists and that this user may read and write it. The
    // descriptor is closed again before the provider is loaded.
    const int device = ::open(tpmDevice_.c_str(), O_RDWR | O_CLOEXEC);
    if (device < 0) return false;
    ::close(device);
    const std::lock_guard hold(tpmUse_);
    return quietly([&] { return tpm() != nullptr; });
}

// Asks the TPM for a few random bytes and throws them away. This needs no key, yet it makes the
// provider hold a real exchange with the device, which a loaded provider alone does not prove.
bool OpenSslDeviceKeys::hardwareAnswers() {
    const std::lock_guard hold(tpmUse_);
    return quietly([&] {
        OSSL_LIB_CTX* context = tpm();
        const Rand rand(context ? EVP_RAND_fetch(context, "CTR-DRBG", byTpm) : nullptr);
        const RandContext random(rand ? EVP_RAND_CTX_new(rand.get(), nullptr) : nullptr);
        std::array<unsigned char, 8> bytes{};
        const bool answers = random && EVP_RAND_instantiate(random.get(), 0, 0, nullptr, 0, nullptr) == 1 &&
                             EVP_RAND_generate(random.get(), bytes.data(), bytes.size(), 0, 0, nullptr, 0) == 1;
        // A connection that failed once may stay failed: the next use connects afresh.
        if (!answers) dropTpm();
        return answers;
    });
}

void OpenSslDeviceKeys::dropTpm() {
    // Providers are unloaded before the context they were loaded into is freed. The exchanges
    // leave null behind, so a second call does nothing and the next tpm() starts from scratch.
    if (tpmProvider_) OSSL_PROVIDER_unload(std::exchange(tpmProvider_, nullptr));
    if (defaultProvider_) OSSL_PROVIDER_unload(std::exchange(defaultProvider_, nullptr));
    OSSL_LIB_CTX_free(std::exchange(tpm_, nullptr));
}

// Sets up the TPM's library context on demand; the caller holds tpmUse_. If tpm2 does not load,
// the context and the default provider are kept, and the next call tries tpm2 again.
OSSL_LIB_CTX* OpenSslDeviceKeys::tpm() {
    if (tpmProvider_) return tpm_;
    if (!tpm_) tpm_ = OSSL_LIB_CTX_new();
    if (!tpm_) return nullptr;
    // OpenSSL loads its default provider by itself only while no other was loaded into the
    // context, so here it is loaded by name.
    if (!defaultProvider_) defaultProvider_ = OSSL_PROVIDER_load(tpm_, "default");
    tpmProvider_ = OSSL_PROVIDER_load(tpm_, "tpm2");
    return defaultProvider_ && tpmProvider_ ? tpm_ : nullptr;
}

std::optional<SecretBytes> OpenSslDeviceKeys::makeSoftwareKey() {
    return quietly([]() -> std::optional<SecretBytes> {
        const Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
        // OpenSSL allocates the number when given a null pointer; d takes it over and wipes it
        // when freed.
        BIGNUM* raw = nullptr;
        if (!key || EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_PRIV_KEY, &raw) != 1) return std::nullopt;
        const Bignum d(raw);
        SecretBytes scalar(32);
        // The scalar is padded with leading zeros to 32 bytes, the only length scalarOf accepts. A
        // value that fits in 31 bytes comes out with one zero byte in front.
        if (BN_bn2binpad(d.get(), scalar.bytes().data(), 32) != 32) return std::nullopt;
        return scalar;
    });
}

std::optional<PublicKeyBytes> OpenSslDeviceKeys::softwarePublicKey(const SecretBytes& scalar) {
    return quietly([&]() -> std::optional<PublicKeyBytes> {
        PublicKeyBytes publicKey{};
        // The key itself is dropped at once; building it checks the scalar's range and fills
        // publicKey.
        if (!softwareKey(scalar, publicKey)) return std::nullopt;
        return publicKey;
    });
}

std::optional<std::vector<std::uint8_t>> OpenSslDeviceKeys::softwareSignature(const SecretBytes& scalar,
                                                                              std::span<const std::uint8_t> data) {
    return quietly([&]() -> std::optional<std::vector<std::uint8_t>> {
        // softwareKey needs somewhere to write the public point, though signing has no use for it
        // here.
        PublicKeyBytes publicKey{};
        const Key key = softwareKey(scalar, publicKey);
        if (!key) return std::nullopt;
        return sign(key.get(), data, nullptr, nullptr);
    });
}

std::optional<std::vector<std::uint8_t>> OpenSslDeviceKeys::makeHardwareKey(const Asking&) {
    const std::lock_guard hold(tpmUse_);
    return quietly([&]() -> std::optional<std::vector<std::uint8_t>> {
        OSSL_LIB_CTX* context = tpm();
        if (!context) return std::nullopt;
        // Naming the provider here makes the TPM create the key, so what leaves this method is a
        // wrapped blob and not a bare scalar.
        const KeyContext make(EVP_PKEY_CTX_new_from_name(context, "EC", byTpm));
        EVP_PKEY* made = nullptr;
        if (!make || EVP_PKEY_keygen_init(make.get()) != 1 || EVP_PKEY_CTX_set_group_name(make.get(), "P-256") != 1 ||
            EVP_PKEY_generate(make.get(), &made) != 1)
            return std::nullopt;
        // Takes ownership before encoding, so the key is freed on the failure path too.
        const Key key(made);
        const Encoder encoder(OSSL_ENCODER_CTX_new_for_pkey(key.get(), EVP_PKEY_KEYPAIR, "DER", "PrivateKeyInfo", byTpm));
        unsigned char* blob = nullptr;
        std::size_t length = 0;
        if (!encoder || OSSL_ENCODER_to_data(encoder.get(), &blob, &length) != 1) return std::nullopt;
        // The encoder allocated the buffer, so its bytes are copied out and it goes back through
        // OPENSSL_free.
        std::vector<std::uint8_t> wrapped(blob, blob + length);
        OPENSSL_free(blob);
        return wrapped;
    });
}

std::optional<PublicKeyBytes> OpenSslDeviceKeys::hardwarePublicKey(std::span<const std::uint8_t> wrapped, const Asking&) {
    const std::lock_guard hold(tpmUse_);
    return quietly([&]() -> std::optional<PublicKeyBytes> {
        OSSL_LIB_CTX* context = tpm();
        // The blob is loaded into the TPM's context just to read its public half, and the key is
        // freed on return.
        const Key key = context ? tpmKey(context, wrapped) : nullptr;
        if (!key) return std::nullopt;
        return publicKeyOf(key.get());
    });
}

std::optional<std::vector<std::uint8_t>> OpenSslDeviceKeys::hardwareSignature(std::span<const std::uint8_t> wrapped,
                                                                              std::span<const std::uint8_t> data,
                                                                              const Asking&) {
    const std::lock_guard hold(tpmUse_);
    return quietly([&]() -> std::optional<std::vector<std::uint8_t>> {
        // Declared outside the if statement, whose end frees the key while the signature lives on.
        std::optional<std::vector<std::uint8_t>> signature;
        OSSL_LIB_CTX* context = tpm();
        if (const Key key = context ? tpmKey(context, wrapped) : nullptr) signature = sign(key.get(), data, context, byTpm);
        // A TPM that failed in the middle of the signature leaves its connection broken, which would
        // fail the next use as well: that one connects afresh. (The key is freed by now, before its
        // provider goes.)
        if (!signature) dropTpm();
        return signature;
    });
}

}  // namespace brindlow::gtk
