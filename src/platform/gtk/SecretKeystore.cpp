/*
 * Keeps secrets in the desktop keyring through libsecret, found by a pair of service and account
 * attributes. Reading, adding and removing pass the same schema and pair, so they address the same
 * item. The calls are synchronous and hold up the calling thread until the keyring answers.
 */
#include "platform/gtk/SecretKeystore.h"

#include "platform/gtk/Owned.h"

namespace brindlow::gtk {

namespace {

// The content type of what we store; the keyring keeps the bytes whatever type they are read as.
constexpr const char* binary = "application/octet-stream";

using State = KeystoreValue::State;

}  // namespace

// Matching ignores the schema's own name, so that only the two attributes identify an item.
SecretKeystore::SecretKeystore()
    : schema_(Ref<SecretSchema>::adopt(secret_schema_new("org.brindlow.DeviceKey", SECRET_SCHEMA_DONT_MATCH_NAME,
                                                         "service", SECRET_SCHEMA_ATTRIBUTE_STRING, "account",
                                                         SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr))) {}

// Keeps "no such item" apart from "could not be read": only a search that succeeds and finds
// nothing gives `missing`, so a failing keyring is not taken for an empty one.
KeystoreValue SecretKeystore::read(const KeystoreItem& item) const {
    GErrorPtr error;
    const auto found = adoptList<SecretRetrievable>(secret_password_search_sync(
        schema_.get(), static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
        error.out(), "service", item.service.c_str(), "account", item.account.c_str(), nullptr));
    if (error) return {State::unreadable, {}};
    if (found.empty()) return {State::missing, {}};
    // A result that is not a SecretItem has no lock state to ask about and goes straight on to
    // retrieval.
    SecretItem* stored = SECRET_IS_ITEM(found.front().get()) ? SECRET_ITEM(found.front().get()) : nullptr;
    if (stored && secret_item_get_locked(stored)) return {State::unreadable, {}};
    const auto value =
        Ref<SecretValue>::adopt(secret_retrievable_retrieve_secret_sync(found.front().get(), nullptr, error.out()));
    if (!value) return {State::unreadable, {}};
    gsize length = 0;
    // The length comes from the value because binary secrets may contain NUL bytes. The pointer
    // belongs to `value`, which must outlive its use here.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(secret_value_get(value.get(), &length));
    return {State::found, SecretBytes(std::span(bytes, length))};
}

// Refuses to replace: storing under attributes that already exist would overwrite that item, so a
// match or a failed search returns false before anything is written.
bool SecretKeystore::add(const KeystoreItem& item, std::span<const std::uint8_t> secret) {
    GErrorPtr error;
    const auto existing = adoptList<SecretRetrievable>(
        secret_password_search_sync(schema_.get(), SECRET_SEARCH_ALL, nullptr, error.out(), "service",
                                    item.service.c_str(), "account", item.account.c_str(), nullptr));
    if (error || !existing.empty()) return false;
    // libsecret copies the bytes into memory of its own, which it wipes when the value goes.
    const auto value = Ref<SecretValue>::adopt(secret_value_new(reinterpret_cast<const char*>(secret.data()),
                                                                static_cast<gssize>(secret.size()), binary));
    return secret_password_store_binary_sync(schema_.get(), SECRET_COLLECTION_DEFAULT, "Brindlow device key",
                                             value.get(), nullptr, nullptr, "service", item.service.c_str(),
                                             "account", item.account.c_str(), nullptr);
}

// The result and any error are dropped, so the caller cannot tell a removal from a failure or an
// absent item.
void SecretKeystore::remove(const KeystoreItem& item) {
    secret_password_clear_sync(schema_.get(), nullptr, nullptr, "service", item.service.c_str(), "account",
                               item.account.c_str(), nullptr);
}

}  // namespace brindlow::gtk
