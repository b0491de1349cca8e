#include "identity/HushvaultKey.h"

#include <utility>

#include "base/Settings.h"
#include "identity/ReplyTexts.h"

namespace brindlow {

namespace {

// The two accounts: the hardware key's wrapped form, and the software key's private scalar.
constexpr const char* enclaveAccount = "enclave";
constexpr const char* ownerAccount = "owner";

using State = KeystoreValue::State;

// The text's own bytes, which are its UTF-8 form.
std::span<const std::uint8_t> utf8(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

HushvaultKey::HushvaultKey(Platform& platform, std::variant<Enclave, Keychain> held, const PublicKeyBytes& publicKey)
    : platform_(&platform), key_(std::move(held)), publicKey_(publicKey) {}

KeystoreItem HushvaultKey::item(const std::string& account) { return {settings().keychainService, account}; }

KeystoreValue HushvaultKey::kept(Platform& platform, const std::string& account) {
    return platform.keystore.read(item(account));
}

bool HushvaultKey::keep(Platform& platform, const std::string& account, std::span<const std::uint8_t> data) {
    return platform.keystore.add(item(account), data);
}

std::optional<HushvaultKey> HushvaultKey::load(Platform& platform, bool create, const Asking& asking) {
    // A stored software key is never used where there is key hardware, and a stored hardware key is
    // never looked at where there is none.
    if (platform.deviceKeys.hardwareAvailable()) return loadEnclave(platform, create, asking);
    return loadKeychain(platform, create);
}

std::optional<HushvaultKey> HushvaultKey::loadEnclave(Platform& platform, bool create, const Asking& asking) {
    DeviceKeys& keys = platform.deviceKeys;
    const KeystoreValue stored = kept(platform, enclaveAccount);
    // A store that cannot be read may well hold the key: a new one would replace it unseen.
    if (stored.state == State::unreadable) return std::nullopt;
    if (stored.state == State::found) {
        std::vector<std::uint8_t> handle(stored.bytes.bytes().begin(), stored.bytes.bytes().end());
        if (const auto publicKey = keys.hardwarePublicKey(handle, asking))
            return HushvaultKey(platform, Enclave{std::move(handle), asking}, *publicKey);
        // Only a key the hardware refused is replaced. Hardware that did not answer may well load
        // it next time, and a new key would cut this computer off from every server that knows
        // the old one.
        if (!keys.hardwareAnswers()) return std::nullopt;
    }
    if (!create) return std::nullopt;
    auto handle = keys.makeHardwareKey(asking);
    if (!handle) return std::nullopt;
    const auto publicKey = keys.hardwarePublicKey(*handle, asking);
    if (!publicKey) return std::nullopt;
    platform.keystore.remove(item(enclaveAccount));
    if (!keep(platform, enclaveAccount, *handle)) return std::nullopt;
    // A software key made here earlier is dropped once the hardware holds the key.
    platform.keystore.remove(item(ownerAccount));
    return HushvaultKey(platform, Enclave{std::move(*handle), asking}, *publicKey);
}

std::optional<HushvaultKey> HushvaultKey::loadKeychain(Platform& platform, bool create) {
    DeviceKeys& keys = platform.deviceKeys;
    KeystoreValue stored = kept(platform, ownerAccount);
    if (stored.state == State::unreadable) return std::nullopt;
    if (stored.state == State::found) {
        // Stored bytes that are no key end here: a new key is not made over them.
        const auto publicKey = keys.softwarePublicKey(stored.bytes);
        if (!publicKey) return std::nullopt;
        return HushvaultKey(platform, Keychain{std::move(stored.bytes)}, *publicKey);
    }
    if (!create) return std::nullopt;
    auto scalar = keys.makeSoftwareKey();
    if (!scalar) return std::nullopt;
    const auto publicKey = keys.softwarePublicKey(*scalar);
    if (!publicKey || !keep(platform, ownerAccount, scalar->bytes())) return std::nullopt;
    return HushvaultKey(platform, Keychain{std::move(*scalar)}, *publicKey);
}

std::optional<std::vector<std::uint8_t>> HushvaultKey::signature(std::span<const std::uint8_t> data) const {
    DeviceKeys& keys = platform_->deviceKeys;
    if (const auto* enclave = std::get_if<Enclave>(&key_)) return keys.hardwareSignature(enclave->handle, data, enclave->asking);
    return keys.softwareSignature(std::get<Keychain>(key_).scalar, data);
}

void HushvaultKey::sayWhere(Platform& platform) {
    platform.defaults.setString("ownerKey", settings().buildNumber +
                                                (platform.deviceKeys.hardwareAvailable() ? " enclave" : " keychain"));
}

KeyAnswer HushvaultKey::answer(Platform& platform, const std::optional<std::string>& signing, const Asking& asking) {
    const auto key = load(platform, !signing, asking);
    if (!key) return {.error = signing ? replyTexts::notSetUp : replyTexts::couldNotMake};
    nlohmann::json reply = {{"kind", replyTexts::kind}, {"public", platform.crypto.base64(key->publicKey())}};
    if (signing) {
        const auto signature = key->signature(utf8(*signing));
        if (!signature) return {.error = replyTexts::notConfirmed};
        reply["signature"] = platform.crypto.base64(*signature);
    }
    return {.value = std::move(reply)};
}

}  // namespace brindlow
