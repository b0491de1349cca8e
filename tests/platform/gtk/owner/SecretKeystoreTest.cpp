/*
 * Tests the libsecret key store against the session's running keyring, and HushvaultKey on top of
 * it. Items go in through the store, through HushvaultKey or straight through libsecret, and are
 * read back by service and account, so what the store reports can be held against what the keyring
 * contains. The tests share one default collection: accounts are cleared before a test, and a
 * collection that a test locked is unlocked after it. The device keys get a TPM path that does not
 * exist, so HushvaultKey makes a software key and keeps it in this keyring.
 */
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
using gtk::GErrorPtr;
using gtk::Ref;
// Has to equal the service HushvaultKey files its key under: the tests clear and read back that
// key by this name.
const std::string service = "com.example.Brindlow.hushvault-key";

// Copies the secret into a plain vector, which the tests can compare with the bytes they expect.
std::vector<std::uint8_t> bytesOf(const KeystoreValue& value) {
    return {value.bytes.bytes().begin(), value.bytes.bytes().end()};
}

// What another program could have stored under the same two attributes: a text secret.
bool storeText(const std::string& account, const char* text) {
    // The flag keeps the schema's name out of matching, so service and account alone identify the
    // item. The nullptr ends the variadic list of attribute names and types.
    const auto schema = Ref<SecretSchema>::adopt(secret_schema_new("org.example.Other", SECRET_SCHEMA_DONT_MATCH_NAME,
                                                                   "service", SECRET_SCHEMA_ATTRIBUTE_STRING, "account",
                                                                   SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr));
    // No error is collected: the result is the one sign of failure. The attribute pairs must end
    // with nullptr as well.
    return secret_password_store_sync(schema.get(), SECRET_COLLECTION_DEFAULT, "not ours", text, nullptr, nullptr,
                                      "service", service.c_str(), "account", account.c_str(), nullptr);
}

// Unlocks the default collection with the keyring's password, through the daemon's own interface
// for that: the Secret Service's Unlock would need a prompt, which the session does not have. The
// password goes over a "plain" session, which is all a private test bus needs.
bool unlockDefaultCollection() {
    // Finds the default collection, opens a session on the bus, sends the password in it and
    // closes it again. A step that fails before the unlock ends the function with false.
    GErrorPtr error;
    const auto secrets = Ref<SecretService>::adopt(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, error.out()));
    if (!secrets) return false;
    // libsecret also returns null, with no error set, when the alias points to no collection. That
    // is why the result is tested and not the error.
    const auto collection = Ref<SecretCollection>::adopt(secret_collection_for_alias_sync(
        secrets.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, error.out()));
    if (!collection) return false;
    // The connection is borrowed from the proxy, so it gets no Ref, and secrets has to stay alive
    // while call is in use.
    GDBusConnection* bus = g_dbus_proxy_get_connection(G_DBUS_PROXY(secrets.get()));
    // The call takes over the floating parameters, so callers do not free them. A null result
    // means that the call failed; -1 stands for the default timeout.
    const auto call = [bus](const char* path, const char* interface, const char* method, GVariant* parameters) {
        GErrorPtr failed;
        return Ref<GVariant>::adopt(g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", path, interface, method,
                                                                parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                                                                nullptr, failed.out()));
    };
    // For "plain" the input is an empty string. The reply holds an output value and then the
    // session's object path, which is child 1 below.
    const auto opened = call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "OpenSession",
                             g_variant_new("(sv)", "plain", g_variant_new_string("")));
    if (!opened) return false;
    const char* session = nullptr;
    // With "&o" the path is not copied: session points into opened, which must live until the
    // Close call.
    g_variant_get_child(opened.get(), 1, "&o", &session);
    const std::string password = keyringPassword();
    // A Secret Service secret is the session path, the algorithm's parameters (empty for "plain"),
    // the value and its content type. The "@" entries take values that are already built, and the
    // tuple takes over their floating references.
    GVariant* secret = g_variant_new(
        "(o@ay@ays)", session, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password.data(), password.size(), 1), "text/plain");
    const auto unlocked = call("/org/freedesktop/secrets", "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                               "UnlockWithMasterPassword",
                               g_variant_new("(o@(oayays))", g_dbus_proxy_get_object_path(G_DBUS_PROXY(collection.get())),
                                             secret));
    // Runs whether or not the unlock worked. Its own reply is dropped, since the answer to the
    // caller is already in unlocked.
    call(session, "org.freedesktop.Secret.Session", "Close", nullptr);
    return static_cast<bool>(unlocked);
}

// The device key on the session's real keyring, with software keys (no TPM here).
class KeyringStore : public ::testing::Test {
protected:
    // Clearing comes before a test and not after it, so items left by a run that broke off do no
    // harm. A leftover "owner" would make add refuse and make HushvaultKey load an old key.
    void SetUp() override {
        BRINDLOW_REQUIRE_OWNER_SESSION();
        sim::installTestSettings();
        for (const char* account : {"owner", "enclave", "text"}) keystore.remove({service, account});
    }
    // A test that locked the keyring leaves it open for the next, whatever the order.
    void TearDown() override {
        if (locked) {
            EXPECT_TRUE(unlockDefaultCollection()) << "the keyring stays locked";
        }
    }
    // Takes two parts from this fixture, the real keystore and the device keys, and the rest from
    // the simulation. The list is positional, so its order has to follow Platform's own.
    Platform platform() {
        return Platform{sim.loop,       sim.loop,          sim.loop,     sim.app,    sim.engine,     sim.cookies,
                        sim.http,       sim.notifications, sim.defaults, sim.opener, sim.pasteboard, sim.files,
                        sim.process,    sim.loginItem,     sim.keepAwake, sim.random, sim.crypto,    keystore,
                        keys,           sim.background,    sim.ownerConfirmation};
    }

    // Set by the test that locks the collection. It is a member because TearDown also runs after a
    // failed ASSERT has ended the test body.
    bool locked = false;
    sim::SimPlatform sim;
    gtk::SecretKeystore keystore;
    gtk::OpenSslDeviceKeys keys{"/nonexistent/tpm"};
};

TEST_F(KeyringStore, ItemsAreAddedOnceReadBackAndFoundByServiceAndAccountOnly) {
    // The first byte is 0, so code that took the value for a C string would store nothing of it,
    // and 0xFF is not valid UTF-8.
    const std::vector<std::uint8_t> secret = {0, 1, 2, 0xFF, 0};  // binary, NULs included
    EXPECT_EQ(keystore.read({service, "owner"}).state, State::missing);
    ASSERT_TRUE(keystore.add({service, "owner"}, secret));
    // The refused add must also leave the first value alone, which the read below shows: it still
    // gives the five bytes and not 9.
    EXPECT_FALSE(keystore.add({service, "owner"}, std::vector<std::uint8_t>{9}));

    const auto read = keystore.read({service, "owner"});
    EXPECT_EQ(read.state, State::found);
    EXPECT_EQ(bytesOf(read), secret);
    // These two lookups differ from the stored item in one attribute each, so a match on service
    // or account alone would show here.
    EXPECT_EQ(keystore.read({service, "enclave"}).state, State::missing);
    EXPECT_EQ(keystore.read({"com.example.Other.hushvault-key", "owner"}).state, State::missing);

    keystore.remove({service, "owner"});
    EXPECT_EQ(keystore.read({service, "owner"}).state, State::missing);
}

// The second argument of load permits making a key. It is true for the first load and false for
// the last, which can therefore succeed only with what the keyring kept.
TEST_F(KeyringStore, TheSoftwareKeyIsKept32BytesInTheDefaultCollectionAndLoadsAgain) {
    Platform on = platform();
    const auto made = HushvaultKey::load(on, true, std::nullopt);
    ASSERT_TRUE(made);
    const auto stored = keystore.read({service, "owner"});
    ASSERT_EQ(stored.state, State::found);
    // The length of a P-256 private scalar.
    EXPECT_EQ(stored.bytes.size(), 32U);

    GErrorPtr error;
    const auto secrets = Ref<SecretService>::adopt(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, error.out()));
    ASSERT_TRUE(secrets);
    // Without SECRET_COLLECTION_LOAD_ITEMS the collection would come back without its items
    // loaded, and the loop below would find nothing.
    const auto collection = Ref<SecretCollection>::adopt(secret_collection_for_alias_sync(
        secrets.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_LOAD_ITEMS, nullptr, error.out()));
    ASSERT_TRUE(collection);
    bool inDefault = false;
    for (const auto& item : adoptList<SecretItem>(secret_collection_get_items(collection.get()))) {
        const auto attributes = secret_item_get_attributes(item.get());
        const char* itemService = static_cast<const char*>(g_hash_table_lookup(attributes, "service"));
        const char* account = static_cast<const char*>(g_hash_table_lookup(attributes, "account"));
        // Items of other programs may lack either attribute, and comparing a null pointer with a
        // string is undefined, so the pointers are tested first.
        inDefault |= itemService && account && itemService == service && std::string(account) == "owner";
        // The strings read above belong to this table, so it is released after their last use.
        g_hash_table_unref(attributes);
    }
    EXPECT_TRUE(inDefault);

    const auto again = HushvaultKey::load(on, false, std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->publicKey(), made->publicKey());
}

// An entry someone else made is found and read as it is, but load must neither take it for a key
// nor replace it, even when it may make one. Overwriting it would destroy another program's
// password.
TEST_F(KeyringStore, AValueOfAnotherTypeIsNoKeyAndNoKeyIsMadeOverIt) {
    const std::string text = "a password, not a key";
    ASSERT_TRUE(storeText("owner", text.c_str()));
    const auto read = keystore.read({service, "owner"});
    EXPECT_EQ(read.state, State::found);
    EXPECT_EQ(bytesOf(read), std::vector<std::uint8_t>(text.begin(), text.end()));
    // These 32 bytes have the length of a key, so the refusal comes from the account being taken
    // and not from the value.
    EXPECT_FALSE(keystore.add({service, "owner"}, std::vector<std::uint8_t>(32, 1)));

    Platform on = platform();
    EXPECT_FALSE(HushvaultKey::load(on, true, std::nullopt));
    EXPECT_FALSE(HushvaultKey::load(on, false, std::nullopt));
    EXPECT_EQ(bytesOf(keystore.read({service, "owner"})), std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The collection is locked with a key inside. It has to read as unreadable and not as missing,
// because missing is the state in which load makes a new key.
TEST_F(KeyringStore, ALockedCollectionReadsAsUnreadableAndGetsNoNewKey) {
    Platform on = platform();
    const auto made = HushvaultKey::load(on, true, std::nullopt);
    ASSERT_TRUE(made);

    GErrorPtr error;
    const auto secrets = Ref<SecretService>::adopt(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, error.out()));
    ASSERT_TRUE(secrets);
    const auto collection = Ref<SecretCollection>::adopt(secret_collection_for_alias_sync(
        secrets.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, error.out()));
    ASSERT_TRUE(collection);
    // The list borrows the collection, and g_list_free frees just the list's nodes, so the Ref
    // above still owns its reference.
    GList* collections = g_list_append(nullptr, collection.get());
    // The call returns how many objects it locked, here 1. The result goes into the member before
    // it is asserted, so that TearDown knows about it.
    locked = secret_service_lock_sync(secrets.get(), collections, nullptr, nullptr, error.out()) == 1;
    g_list_free(collections);
    ASSERT_TRUE(locked);

    // The unlock the store asks for finds no one to ask the user: refused.
    EXPECT_EQ(keystore.read({service, "owner"}).state, State::unreadable);
    // SetUp cleared "enclave" and the software key sits under "owner", so the lock is what refuses
    // this add and not a duplicate.
    EXPECT_FALSE(keystore.add({service, "enclave"}, std::vector<std::uint8_t>{1}));
    EXPECT_FALSE(HushvaultKey::load(on, true, std::nullopt));
    EXPECT_FALSE(HushvaultKey::load(on, false, std::nullopt));
}

}  // namespace
}  // namespace brindlow::test
