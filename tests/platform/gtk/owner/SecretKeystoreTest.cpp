#include <gtest/gtest.h>

#include <libsecret/secret.h>

#include <string>
#include <vector>

#include "identity/HushvaultKey.h"
#include "owner/OwnerSession.h"
#include "platform/gtk/OpenSslDeviceKeys.h"
#include "platform/gtk/Owned.h"
#include "platform/gtk/Ref.h"
#include "platform/gtk/SecretKeystore.h"
#include "sim/SimPlatform.h"
#include "sim/TestSettings.h"

namespace brindlow::test {
namespace {

using State = KeystoreValue::State;
using gtk::adoptList;
using gtk::GErrorOut;
using gtk::Ref;
const std::string service = "com.example.Brindlow.hushvault-key";

std::vector<std::uint8_t> bytesOf(const KeystoreValue& value) {
    return {value.bytes.bytes().begin(), value.bytes.bytes().end()};
}

// What another program could have stored under the same two attributes: a text secret.
bool storeText(const std::string& account, const char* text) {
    const auto schema = Ref<SecretSchema>::adopt(secret_schema_new("org.example.Other", SECRET_SCHEMA_DONT_MATCH_NAME,
                                                                   "service", SECRET_SCHEMA_ATTRIBUTE_STRING, "account",
                                                                   SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr));
    return secret_password_store_sync(schema.get(), SECRET_COLLECTION_DEFAULT, "not ours", text, nullptr, nullptr,
                                      "service", service.c_str(), "account", account.c_str(), nullptr);
}

// The device key on the session's real keyring, with software keys (no TPM here).
class KeyringStore : public ::testing::Test {
protected:
    void SetUp() override {
        BRINDLOW_REQUIRE_OWNER_SESSION();
        sim::installTestSettings();
        for (const char* account : {"owner", "enclave", "text"}) keystore.remove({service, account});
    }
    Platform platform() {
        return Platform{sim.loop,       sim.loop,          sim.loop,     sim.app,    sim.engine,     sim.cookies,
                        sim.http,       sim.notifications, sim.defaults, sim.opener, sim.pasteboard, sim.files,
                        sim.process,    sim.loginItem,     sim.keepAwake, sim.random, sim.crypto,    keystore,
                        keys,           sim.background,    sim.ownerConfirmation};
    }

    sim::SimPlatform sim;
    gtk::SecretKeystore keystore;
    gtk::OpenSslDeviceKeys keys{"/nonexistent/tpm"};
};

TEST_F(KeyringStore, ItemsAreAddedOnceReadBackAndFoundByServiceAndAccountOnly) {
    const std::vector<std::uint8_t> secret = {0, 1, 2, 0xFF, 0};  // binary, NULs included
    EXPECT_EQ(keystore.read({service, "owner"}).state, State::missing);
    ASSERT_TRUE(keystore.add({service, "owner"}, secret));
    EXPECT_FALSE(keystore.add({service, "owner"}, std::vector<std::uint8_t>{9}));

    const auto read = keystore.read({service, "owner"});
    EXPECT_EQ(read.state, State::found);
    EXPECT_EQ(bytesOf(read), secret);
    EXPECT_EQ(keystore.read({service, "enclave"}).state, State::missing);
    EXPECT_EQ(keystore.read({"com.example.Other.hushvault-key", "owner"}).state, State::missing);

    keystore.remove({service, "owner"});
    EXPECT_EQ(keystore.read({service, "owner"}).state, State::missing);
}

TEST_F(KeyringStore, TheSoftwareKeyIsKept32BytesInTheDefaultCollectionAndLoadsAgain) {
    Platform on = platform();
    const auto made = HushvaultKey::load(on, true, std::nullopt);
    ASSERT_TRUE(made);
    const auto stored = keystore.read({service, "owner"});
    ASSERT_EQ(stored.state, State::found);
    EXPECT_EQ(stored.bytes.size(), 32U);

    GErrorOut error;
    const auto secrets = Ref<SecretService>::adopt(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, error.out()));
    ASSERT_TRUE(secrets);
    const auto collection = Ref<SecretCollection>::adopt(secret_collection_for_alias_sync(
        secrets.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_LOAD_ITEMS, nullptr, error.out()));
    ASSERT_TRUE(collection);
    bool inDefault = false;
    for (const auto& item : adoptList<SecretItem>(secret_collection_get_items(collection.get()))) {
        const auto attributes = secret_item_get_attributes(item.get());
        const char* itemService = static_cast<const char*>(g_hash_table_lookup(attributes, "service"));
        const char* account = static_cast<const char*>(g_hash_table_lookup(attributes, "account"));
        inDefault |= itemService && account && itemService == service && std::string(account) == "owner";
        g_hash_table_unref(attributes);
    }
    EXPECT_TRUE(inDefault);

    const auto again = HushvaultKey::load(on, false, std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->publicKey(), made->publicKey());
}

TEST_F(KeyringStore, AValueOfAnotherTypeIsNoKeyAndNoKeyIsMadeOverIt) {
    const std::string text = "a password, not a key";
    ASSERT_TRUE(storeText("owner", text.c_str()));
    const auto read = keystore.read({service, "owner"});
    EXPECT_EQ(read.state, State::found);
    EXPECT_EQ(bytesOf(read), std::vector<std::uint8_t>(text.begin(), text.end()));
    EXPECT_FALSE(keystore.add({service, "owner"}, std::vector<std::uint8_t>(32, 1)));

    Platform on = platform();
    EXPECT_FALSE(HushvaultKey::load(on, true, std::nullopt));
    EXPECT_FALSE(HushvaultKey::load(on, false, std::nullopt));
    EXPECT_EQ(bytesOf(keystore.read({service, "owner"})), std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Last: the keyring cannot be unlocked again without a prompt, which this session does not have.
TEST_F(KeyringStore, ZLockedCollectionReadsAsUnreadableAndGetsNoNewKey) {
    Platform on = platform();
    const auto made = HushvaultKey::load(on, true, std::nullopt);
    ASSERT_TRUE(made);

    GErrorOut error;
    const auto secrets = Ref<SecretService>::adopt(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, error.out()));
    ASSERT_TRUE(secrets);
    const auto collection = Ref<SecretCollection>::adopt(secret_collection_for_alias_sync(
        secrets.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, error.out()));
    ASSERT_TRUE(collection);
    GList* locking = g_list_append(nullptr, collection.get());
    const gint locked = secret_service_lock_sync(secrets.get(), locking, nullptr, nullptr, error.out());
    g_list_free(locking);
    ASSERT_EQ(locked, 1);

    // The unlock the store asks for finds no one to ask the user: refused.
    EXPECT_EQ(keystore.read({service, "owner"}).state, State::unreadable);
    EXPECT_FALSE(keystore.add({service, "enclave"}, std::vector<std::uint8_t>{1}));
    EXPECT_FALSE(HushvaultKey::load(on, true, std::nullopt));
    EXPECT_FALSE(HushvaultKey::load(on, false, std::nullopt));
}

}  // namespace
}  // namespace brindlow::test
