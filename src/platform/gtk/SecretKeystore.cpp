#include "platform/gtk/SecretKeystore.h"

#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

SecretKeystore::SecretKeystore(std::string service)
    : service_(std::move(service)),
      schema_(Ref<SecretSchema>::adopt(secret_schema_new("org.brindlow.DeviceKey", SECRET_SCHEMA_NONE, "service",
                                                         SECRET_SCHEMA_ATTRIBUTE_STRING, "account",
                                                         SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr))) {}

std::optional<std::vector<std::uint8_t>> SecretKeystore::read(const std::string& account) const {
    // No SECRET_SEARCH_UNLOCK: a locked item stays locked and unread rather than prompting.
    const auto found = adoptList<SecretRetrievable>(secret_password_search_sync(
        schema_.get(), SECRET_SEARCH_LOAD_SECRETS, nullptr, nullptr, "service", service_.c_str(), "account",
        account.c_str(), nullptr));
    for (const Ref<SecretRetrievable>& item : found) {
        const auto value = Ref<SecretValue>::adopt(secret_retrievable_retrieve_secret_sync(item.get(), nullptr, nullptr));
        if (!value) continue;
        gsize length = 0;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(secret_value_get(value.get(), &length));
        return std::vector<std::uint8_t>(bytes, bytes + length);
    }
    return std::nullopt;
}

bool SecretKeystore::add(const std::string& account, const std::vector<std::uint8_t>& secret) {
    const auto existing = adoptList<SecretRetrievable>(secret_password_search_sync(
        schema_.get(), SECRET_SEARCH_ALL, nullptr, nullptr, "service", service_.c_str(), "account", account.c_str(),
        nullptr));
    if (!existing.empty()) return false;
    const auto value = Ref<SecretValue>::adopt(secret_value_new(reinterpret_cast<const char*>(secret.data()),
                                                                static_cast<gssize>(secret.size()),
                                                                "application/octet-stream"));
    const gboolean stored =
        secret_password_store_binary_sync(schema_.get(), SECRET_COLLECTION_DEFAULT, "Brindlow device key", value.get(),
                                          nullptr, nullptr, "service", service_.c_str(), "account", account.c_str(),
                                          nullptr);
    return stored;
}

void SecretKeystore::remove(const std::string& account) {
    secret_password_clear_sync(schema_.get(), nullptr, nullptr, "service", service_.c_str(), "account", account.c_str(),
                               nullptr);
}

}  // namespace brindlow::gtk
