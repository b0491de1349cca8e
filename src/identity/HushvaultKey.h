#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Platform.h"

namespace brindlow {

// What the bridge replies to the page: the reply object, or the text the promise is rejected with.
struct KeyAnswer {
    std::optional<nlohmann::json> value{};
    std::optional<std::string> error{};
};

// The device key: one P-256 signing key per computer, kept in the key hardware when there is one and
// otherwise as a software key in the user's secret store. Nothing is kept in memory between calls:
// every load reads the store again.
//
// Only the key hardware, the secret store and the crypto service of `platform` are used, all of
// them safe off the main loop: load, signature and answer run on the background queue, since the
// store and the hardware may block.
class HushvaultKey {
public:
    // A key inside the hardware: only its wrapped form is kept, which loads on this computer only.
    struct Enclave {
        std::vector<std::uint8_t> handle;
        Asking asking;
    };
    // A software key: its private scalar, wiped when the key is dropped.
    struct Keychain {
        SecretBytes scalar;
    };

    // The store's item for an account: the service setting and the account, nothing else.
    static KeystoreItem item(const std::string& account);
    // What is stored under an account.
    static KeystoreValue kept(Platform& platform, const std::string& account);
    // Stores bytes under an account, never over an existing item; true when the store took them.
    static bool keep(Platform& platform, const std::string& account, std::span<const std::uint8_t> data);

    // The device key, made first when `create` is true. None when there is none and none could be
    // made, or when the store cannot be read: a key that cannot be seen is never replaced.
    static std::optional<HushvaultKey> load(Platform& platform, bool create, const Asking& asking);

    // The public key of either case.
    const PublicKeyBytes& publicKey() const { return publicKey_; }
    // ECDSA on P-256 over the SHA-256 digest of `data`, DER; none when the key refuses.
    std::optional<std::vector<std::uint8_t>> signature(std::span<const std::uint8_t> data) const;

    // Records in "ownerKey" where the device key lives on this computer; called once at start-up.
    static void sayWhere(Platform& platform);

    // The reply to the page: the key's public key, and the signature of `signing` when given. Setup
    // (no text) may make the key; signing never does.
    static KeyAnswer answer(Platform& platform, const std::optional<std::string>& signing, const Asking& asking);

    // Where the key is, with what uses it there.
    const std::variant<Enclave, Keychain>& key() const { return key_; }

private:
    HushvaultKey(Platform& platform, std::variant<Enclave, Keychain> held, const PublicKeyBytes& publicKey);
    static std::optional<HushvaultKey> loadEnclave(Platform& platform, bool create, const Asking& asking);
    static std::optional<HushvaultKey> loadKeychain(Platform& platform, bool create);

    Platform* platform_;
    std::variant<Enclave, Keychain> key_;
    PublicKeyBytes publicKey_;
};

}  // namespace brindlow
