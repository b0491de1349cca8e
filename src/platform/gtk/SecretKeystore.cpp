#include "platform/gtk/SecretKeystore.h"

#include "platform/gtk/Owned.h"
#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

namespace {

using SecretValuePtr = std::unique_ptr<SecretValue, FreeWith<secret_value_unref>>;

struct ItemList {
    GList* items = nullptr;
    ItemList() = default;
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    ~ItemList() { g_list_free_full(items, g_object_unref); }
};

}  // namespace

SecretKeystore::SecretKeystore(std::string service)
    : service_(std::move(service)),
      schema_(secret_schema_new("org.brindlow.DeviceKey", SECRET_SCHEMA_NONE, "service", SECRET_SCHEMA_ATTRIBUTE_STRING,
                                "account", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr)) {}

SecretKeystore::~SecretKeystore() {
    secret_schema_unref(schema_);
}

std::optional<std::vector<std::uint8_t>> SecretKeystore::read(const std::string& account) const {
    ItemList found;
    // No SECRET_SEARCH_UNLOCK: a locked item stays locked and unread rather than prompting.
    found.items = secret_password_search_sync(schema_, SECRET_SEARCH_LOAD_SECRETS, nullptr, nullptr,
                                              "service", service_.c_str(), "account", account.c_str(), nullptr);
    for (GList* item = found.items; item; item = item->next) {
        auto* retrievable = SECRET_RETRIEVABLE(item->data);
        const SecretValuePtr value(secret_retrievable_retrieve_secret_sync(retrievable, nullptr, nullptr));
        if (!value) continue;
        gsize length = 0;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(secret_value_get(value.get(), &length));
        return std::vector<std::uint8_t>(bytes, bytes + length);
    }
    return std::nullopt;
}

bool SecretKeystore::add(const std::string& account, const std::vector<std::uint8_t>& secret) {
    ItemList existing;
    existing.items = secret_password_search_sync(schema_, SECRET_SEARCH_ALL, nullptr, nullptr, "service",
                                                 service_.c_str(), "account", account.c_str(), nullptr);
    if (existing.items) return false;
    const SecretValuePtr value(secret_value_new(reinterpret_cast<const char*>(secret.data()),
                                                static_cast<gssize>(secret.size()), "application/octet-stream"));
    const gboolean stored = secret_password_store_binary_sync(schema_, SECRET_COLLECTION_DEFAULT, "Brindlow device key",
                                                             value.get(), nullptr, nullptr, "service", service_.c_str(),
                                                             "account", account.c_str(), nullptr);
    return stored;
}

void SecretKeystore::remove(const std::string& account) {
    secret_password_clear_sync(schema_, nullptr, nullptr, "service", service_.c_str(), "account", account.c_str(),
                               nullptr);
}

}  // namespace brindlow::gtk
