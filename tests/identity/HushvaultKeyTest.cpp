/*
 * Loads HushvaultKey over a simulated keystore and key hardware and checks which key comes back
 * and what is left in the store. Without hardware the key itself is stored under the account
 * "owner"; with it, a handle that the hardware made is stored under "enclave". Tests set flags on
 * the simulation, such as locked or refusesAdd, call load, and then compare the stored items with
 * what was there before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "identity/HushvaultKey.h"
#include "identity/ReplyTexts.h"
#include "identity/SignatureCheck.h"
#include "sim/SimPlatform.h"
#include "support/SimulatedShellTest.h"

namespace brindlow::test {
namespace {

using Item = sim::SimKeystore::Key;
const std::string service = "com.example.Brindlow.hushvault-key";
const Item owner{service, "owner"};
const Item enclave{service, "enclave"};

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

class HushvaultKeyTest : public SimulatedShellTest {
protected:

    // With create false this only looks for a key. With true it is a setup, which may also make,
    // replace or drop items. asking is the reason handed on to the hardware.
    std::optional<HushvaultKey> load(bool create, const Asking& asking = std::nullopt) {
        return HushvaultKey::load(sim.platform, create, asking);
    }
    std::vector<Item> stored() const {
        std::vector<Item> keys;
        for (const auto& entry : sim.keystore.items) keys.push_back(entry.first);
        return keys;
    }
};

TEST_F(HushvaultKeyTest, WithoutHardwareSetupKeeps32BytesUnderOwnerAndLaterLoadsGiveTheSameKey) {
    const auto made = load(true);
    ASSERT_TRUE(made);
    EXPECT_TRUE(std::holds_alternative<HushvaultKey::Keychain>(made->key()));
    EXPECT_EQ(stored(), std::vector<Item>{owner});
    // operator[] adds an empty item when there is none, so the list of stored items is checked
    // before it.
    EXPECT_EQ(sim.keystore.items[owner].size(), 32U);

    for (bool create : {true, false}) {
        const auto again = load(create);
        ASSERT_TRUE(again) << create;
        EXPECT_EQ(again->publicKey(), made->publicKey()) << create;
    }
    EXPECT_EQ(stored(), std::vector<Item>{owner});
}

TEST_F(HushvaultKeyTest, WithHardwareSetupKeepsTheWrappedKeyUnderEnclaveAndDropsAnOldSoftwareKey) {
    ASSERT_TRUE(load(true));  // a software key, made before the hardware was there
    sim.deviceKeys.hardware = true;

    const auto made = load(true);
    ASSERT_TRUE(made);
    ASSERT_TRUE(std::holds_alternative<HushvaultKey::Enclave>(made->key()));
    EXPECT_EQ(stored(), std::vector<Item>{enclave});
    EXPECT_EQ(sim.keystore.items[enclave], std::get<HushvaultKey::Enclave>(made->key()).handle);

    const auto again = load(true);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->publicKey(), made->publicKey());
    // The stored handle still loads, so the second setup uses it and the hardware makes no other
    // key.
    EXPECT_EQ(sim.deviceKeys.hardwareKeysMade, 1);
}

TEST_F(HushvaultKeyTest, BeforeSetupThereIsNoKeyInEitherCase) {
    for (bool hardware : {false, true}) {
        sim.deviceKeys.hardware = hardware;
        EXPECT_FALSE(load(false)) << hardware;
        EXPECT_TRUE(sim.keystore.items.empty()) << hardware;
    }
    EXPECT_EQ(sim.deviceKeys.hardwareKeysMade, 0);
}

TEST_F(HushvaultKeyTest, OnlyTheItemsOfTheServiceSettingCount) {
    // 32 bytes of 1 would make a usable key, so it is the other service name alone that keeps it
    // from being loaded.
    sim.keystore.items[{"com.example.Other.hushvault-key", "owner"}] = std::vector<std::uint8_t>(32, 1);
    EXPECT_FALSE(load(false));
    ASSERT_TRUE(load(true));
    EXPECT_EQ(sim.keystore.items.count(owner), 1U);
}

TEST_F(HushvaultKeyTest, AStoreThatCannotBeReadNeverGetsANewKey) {
    for (bool hardware : {false, true}) {
        SCOPED_TRACE(hardware ? "hardware" : "software");
        sim::SimPlatform fresh;
        fresh.deviceKeys.hardware = hardware;
        ASSERT_TRUE(HushvaultKey::load(fresh.platform, true, std::nullopt));
        const auto before = fresh.keystore.items;
        // A locked store does not tell whether a key is there. Taking that for "no key" would let
        // setup put a new key in the place of one already in use.
        fresh.keystore.locked = true;

        EXPECT_FALSE(HushvaultKey::load(fresh.platform, true, std::nullopt));
        EXPECT_FALSE(HushvaultKey::load(fresh.platform, false, std::nullopt));
        EXPECT_EQ(fresh.keystore.items, before);
        EXPECT_EQ(fresh.deviceKeys.hardwareKeysMade, hardware ? 1 : 0);
    }
}

TEST_F(HushvaultKeyTest, AStoredSoftwareKeyThatIsNoKeyIsNeitherUsedNorReplaced) {
    std::vector<std::uint8_t> order = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xBC, 0xE6, 0xFA, 0xAD, 0xA7, 0x17,
                                       0x9E, 0x84, 0xF3, 0xB9, 0xCA, 0xC2, 0xFC, 0x63, 0x25, 0x51};
    // A P-256 private number is 32 bytes long and lies between 1 and the group order minus 1. Zero
    // and the order itself are the nearest values outside that range, and 31 and 33 bytes the
    // nearest wrong lengths. Even setup leaves such an item as it is.
    const struct {
        const char* name;
        std::vector<std::uint8_t> value;
    } cases[] = {
        {"31 bytes", std::vector<std::uint8_t>(31, 7)},
        {"33 bytes", std::vector<std::uint8_t>(33, 7)},
        {"zero", std::vector<std::uint8_t>(32, 0)},
        {"the group order", order},
        {"empty", {}},
        {"a text someone else stored", bytes("a password, not a key")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.keystore.items = {{owner, c.value}};
        EXPECT_FALSE(load(true));
        EXPECT_FALSE(load(false));
        EXPECT_EQ(sim.keystore.items, (std::map<Item, std::vector<std::uint8_t>>{{owner, c.value}}));
    }
}

TEST_F(HushvaultKeyTest, AWrappedKeyThatNoLongerLoadsIsReplacedAtTheNextSetup) {
    sim.deviceKeys.hardware = true;
    sim::SimDeviceKeys otherComputer;
    otherComputer.hardware = true;
    // The handle is whole but belongs to other hardware, so the hardware here answers that it
    // cannot load it. A plain load leaves it in place; setup replaces it.
    const auto foreign = otherComputer.makeHardwareKey(std::nullopt);
    ASSERT_TRUE(foreign);
    sim.keystore.items = {{enclave, *foreign}};

    EXPECT_FALSE(load(false));
    EXPECT_EQ(sim.keystore.items[enclave], *foreign);

    const auto made = load(true);
    ASSERT_TRUE(made);
    EXPECT_NE(sim.keystore.items[enclave], *foreign);
    EXPECT_EQ(sim.keystore.items[enclave], std::get<HushvaultKey::Enclave>(made->key()).handle);
}

// Unlike a handle that the hardware turns down, silence does not prove the stored key useless, so
// even setup must not replace it.
TEST_F(HushvaultKeyTest, AStoredKeyIsKeptWhileTheHardwareDoesNotAnswer) {
    sim.deviceKeys.hardware = true;
    const auto made = load(true);
    ASSERT_TRUE(made);
    const auto before = sim.keystore.items;

    // The hardware misses the load and the check that follows; it would be back to make a key.
    sim.deviceKeys.answering = false;
    EXPECT_FALSE(load(true));
    EXPECT_FALSE(load(false));
    EXPECT_EQ(HushvaultKey::answer(sim.platform, std::nullopt, std::nullopt).error, replyTexts::couldNotMake);
    EXPECT_EQ(sim.keystore.items, before);
    EXPECT_EQ(sim.deviceKeys.hardwareKeysMade, 1);

    sim.deviceKeys.answering = true;
    const auto again = load(false);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->publicKey(), made->publicKey());
}

TEST_F(HushvaultKeyTest, HardwareFailuresEndInNoKey) {
    sim.deviceKeys.hardware = true;
    // The software item is a valid key, yet load(true) does not fall back on it while hardware is
    // present.
    sim.keystore.items = {{enclave, bytes("damaged")}, {owner, std::vector<std::uint8_t>(32, 1)}};
    const auto before = sim.keystore.items;

    sim.deviceKeys.refusesToMake = true;
    EXPECT_FALSE(load(true));
    // Nothing has changed, which shows that the old item is removed only after a new hardware key
    // has been made.
    EXPECT_EQ(sim.keystore.items, before);

    // Made, but not stored: the old item is gone already and nothing takes its place.
    sim.deviceKeys.refusesToMake = false;
    sim.keystore.refusesAdd = true;
    EXPECT_FALSE(load(true));
    EXPECT_EQ(sim.keystore.items.count(enclave), 0U);
    // The software key is dropped only once the hardware key is stored, so it outlives this
    // failure.
    EXPECT_EQ(sim.keystore.items.count(owner), 1U);
}

TEST_F(HushvaultKeyTest, ASoftwareKeyThatCannotBeStoredIsNotUsed) {
    sim.keystore.refusesAdd = true;
    // A key handed out but not stored could not be found again, and its public key would be of no
    // use later.
    EXPECT_FALSE(load(true));
    EXPECT_TRUE(sim.keystore.items.empty());
}

TEST_F(HushvaultKeyTest, BothCasesSignWhatTheirPublicKeyVerifies) {
    const auto text = bytes("brindlow-hushvault-unlock:a:123456789:0123456789abcdef");
    for (bool hardware : {false, true}) {
        SCOPED_TRACE(hardware ? "hardware" : "software");
        sim.deviceKeys.hardware = hardware;
        const auto key = load(true);
        ASSERT_TRUE(key);
        const auto signature = key->signature(text);
        ASSERT_TRUE(signature);
        EXPECT_TRUE(verifies(key->publicKey(), text, *signature));
        EXPECT_FALSE(verifies(key->publicKey(), bytes("something else"), *signature));
    }
}

TEST_F(HushvaultKeyTest, TheHardwareIsHandedTheReasonItMayAskWith) {
    sim.deviceKeys.hardware = true;
    const auto key = load(true, "set up this computer to confirm it's you");
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->signature(bytes("x")));
    ASSERT_FALSE(sim.deviceKeys.askedWith.empty());
    // signature() takes no reason itself: the one given to load stays with the key and is used for
    // signing too.
    for (const Asking& asking : sim.deviceKeys.askedWith) EXPECT_EQ(asking, "set up this computer to confirm it's you");
}

TEST_F(HushvaultKeyTest, SayWhereRecordsTheBuildAndWhereTheKeyLives) {
    // No key has been set up here, so the second word follows the hardware flag and not what the
    // keystore holds. Each call overwrites the value before it.
    HushvaultKey::sayWhere(sim.platform);
    EXPECT_EQ(sim.defaults.string("ownerKey"), "202401020304 keychain");
    sim.deviceKeys.hardware = true;
    HushvaultKey::sayWhere(sim.platform);
    EXPECT_EQ(sim.defaults.string("ownerKey"), "202401020304 enclave");
}

}  // namespace
}  // namespace brindlow::test
