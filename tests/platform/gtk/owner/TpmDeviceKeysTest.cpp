/*
 * Runs OpenSslDeviceKeys and HushvaultKey against swtpm processes, and the software key without a
 * TPM. A test points TPM2OPENSSL_TCTI at a TPM and builds an OpenSslDeviceKeys, which takes up
 * that address at its first use, so the variable has to be right until then. The secret store is
 * simulated, so its items can be copied and compared around a failure. The TPM tests cover a
 * second TPM, a restart, a death in the middle of a signature, a damaged key and a setup in which
 * the TPM does not count.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "identity/HushvaultKey.h"
#include "identity/SignatureCheck.h"
#include "owner/OwnerSession.h"
#include "owner/SoftwareTpm.h"
#include "platform/gtk/OpenSslDeviceKeys.h"
#include "sim/SimPlatform.h"
#include "sim/TestSettings.h"

namespace brindlow::test {
namespace {

// The bytes of the text without a terminating NUL.
std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The device key on a computer whose TPM is a software TPM started for the test; the secret store
// is the simulated one. The tpm2 provider reads where its TPM is when it is loaded, which each
// OpenSslDeviceKeys does for itself on first use.
class TpmDeviceKey : public ::testing::Test {
protected:
    void SetUp() override {
        sim::installTestSettings();
        // Silences the TPM libraries' log, since several tests cause errors on purpose.
        setenv("TSS2_LOG", "all+none", 1);
        if (!tpm.running()) {
            // Under CI a missing swtpm is a failure, so that a run there cannot pass with these
            // tests left out. Elsewhere they are skipped.
            if (underCi()) FAIL() << "swtpm did not start (scripts/install-deps.sh --tests installs it)";
            GTEST_SKIP() << "swtpm did not start";
        }
        // Built last, because it takes the address of a TPM that is known to be running.
        keys = onComputer(tpm);
    }

    // Key hardware that finds a TPM (any file that opens stands for the device node swtpm lacks).
    static std::unique_ptr<gtk::OpenSslDeviceKeys> onComputer(const SoftwareTpm& computer) {
        // The variable belongs to the whole process, and the next call overwrites it. With two
        // computers in one test, the first one's keys must have been used before the second is set
        // up; after that they keep their own TPM.
        setenv("TPM2OPENSSL_TCTI", computer.tcti().c_str(), 1);
        return std::make_unique<gtk::OpenSslDeviceKeys>("/dev/null");
    }
    // Platforms made here share sim, its keystore included. Two of them with different device keys
    // therefore act as one keyring on two computers.
    Platform platformWith(DeviceKeys& deviceKeys) {
        return Platform{sim.loop,       sim.loop,       sim.loop,     sim.app,        sim.engine,   sim.cookies,
                        sim.http,       sim.notifications, sim.defaults, sim.opener,  sim.pasteboard, sim.files,
                        sim.process,    sim.loginItem,  sim.keepAwake, sim.random,    sim.crypto,   sim.keystore,
                        deviceKeys,     sim.background, sim.ownerConfirmation};
    }

    // Declared before keys, so it is destroyed after them: the TPM still runs while the keys let
    // go of it.
    SoftwareTpm tpm;
    sim::SimPlatform sim;
    std::unique_ptr<gtk::OpenSslDeviceKeys> keys;
};

// Both loads may make a key, but the second finds the stored one. Equal handles show that it is
// the same wrapped key, and not merely that some key was loaded.
TEST_F(TpmDeviceKey, SetupTwiceGivesTheSameKeyAndItsSignaturesVerify) {
    Platform platform = platformWith(*keys);
    const auto made = HushvaultKey::load(platform, true, std::nullopt);
    ASSERT_TRUE(made);
    // The Enclave alternative shows that the key came from the TPM; with a software key the
    // signature checks below could pass just as well.
    ASSERT_TRUE(std::holds_alternative<HushvaultKey::Enclave>(made->key()));
    const auto again = HushvaultKey::load(platform, true, std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->publicKey(), made->publicKey());
    EXPECT_EQ(std::get<HushvaultKey::Enclave>(again->key()).handle, std::get<HushvaultKey::Enclave>(made->key()).handle);

    const auto text = bytes("brindlow-hushvault-unlock:agent7:1700000000:0123456789abcdef");
    const auto signature = again->signature(text);
    ASSERT_TRUE(signature);
    EXPECT_TRUE(verifies(again->publicKey(), text, *signature));
    // Without this, a check that accepts whatever it is given would go unnoticed.
    EXPECT_FALSE(verifies(again->publicKey(), bytes("another text"), *signature));
}

TEST_F(TpmDeviceKey, TheStoredKeyDoesNotLoadOnAnotherComputer) {
    Platform platform = platformWith(*keys);
    const auto made = HushvaultKey::load(platform, true, std::nullopt);
    ASSERT_TRUE(made);
    // Taken out of the key so that both TPMs can be asked about the very same bytes.
    const auto wrapped = std::get<HushvaultKey::Enclave>(made->key()).handle;

    // Has a state folder of its own and so secrets of its own, which is why it cannot unwrap a key
    // made under the first TPM.
    SoftwareTpm otherTpm;
    ASSERT_TRUE(otherTpm.running());
    auto otherKeys = onComputer(otherTpm);
    EXPECT_FALSE(otherKeys->hardwarePublicKey(wrapped, std::nullopt));
    EXPECT_FALSE(otherKeys->hardwareSignature(wrapped, bytes("x"), std::nullopt));
    Platform other = platformWith(*otherKeys);
    // The stored blob is in the shared keystore, so this load finds it and fails at the TPM. With
    // false it may not make a replacement either.
    EXPECT_FALSE(HushvaultKey::load(other, false, std::nullopt));

    // Back on its own computer it still loads.
    EXPECT_EQ(keys->hardwarePublicKey(wrapped, std::nullopt), made->publicKey());
}

// The counterpart of the next test. A TPM that answers and still refuses the key will not accept
// it later, so setup may replace it; one that is silent proves nothing about the key.
TEST_F(TpmDeviceKey, AKeyAnotherTpmRefusesIsReplacedAtTheNextSetup) {
    Platform platform = platformWith(*keys);
    const auto made = HushvaultKey::load(platform, true, std::nullopt);
    ASSERT_TRUE(made);
    const auto stored = sim.keystore.items;

    // The same keyring on a computer whose TPM was reset: the TPM answers, and refuses the blob.
    SoftwareTpm resetTpm;
    ASSERT_TRUE(resetTpm.running());
    auto resetKeys = onComputer(resetTpm);
    Platform reset = platformWith(*resetKeys);
    EXPECT_TRUE(resetKeys->hardwareAnswers());
    // A load that may not make keys fails and leaves the entry alone. Replacing it is left to the
    // load with true below.
    EXPECT_FALSE(HushvaultKey::load(reset, false, std::nullopt));
    const auto replaced = HushvaultKey::load(reset, true, std::nullopt);
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced->publicKey(), made->publicKey());
    EXPECT_NE(sim.keystore.items, stored);
}

TEST_F(TpmDeviceKey, AStoredKeyOutlivesATpmThatStopsAnsweringForAWhile) {
    // A software TPM that goes away breaks its connection; the device's does not, but the same
    // holds for any spell in which the TPM does not answer.
    signal(SIGPIPE, SIG_IGN);
    Platform platform = platformWith(*keys);
    // Asked while the TPM still runs, so that the answer is settled before the kill.
    ASSERT_TRUE(keys->hardwareAvailable());
    const auto made = HushvaultKey::load(platform, true, std::nullopt);
    ASSERT_TRUE(made);
    const auto stored = sim.keystore.items;

    tpm.kill();
    EXPECT_FALSE(keys->hardwareAnswers());
    // True permits making a key, yet none is made: the stored one may be good, and a new one in
    // its place would lose it for good.
    EXPECT_FALSE(HushvaultKey::load(platform, true, std::nullopt));
    EXPECT_FALSE(HushvaultKey::load(platform, false, std::nullopt));
    EXPECT_EQ(sim.keystore.items, stored);
    // Differs from hardwareAnswers above on purpose. Hardware that once counted still counts while
    // it is silent; if it did not, load could turn to a software key.
    EXPECT_TRUE(keys->hardwareAvailable());

    // Back, it loads the same key again, and signs with it.
    ASSERT_TRUE(tpm.start());
    EXPECT_TRUE(keys->hardwareAnswers());
    // Uses the same platform and the same device keys as before the kill, so they have to reach
    // the restarted TPM without being built anew.
    const auto again = HushvaultKey::load(platform, true, std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->publicKey(), made->publicKey());
    EXPECT_EQ(sim.keystore.items, stored);
    const auto text = bytes("brindlow-hushvault-unlock:agent7:1700000000:0123456789abcdef");
    const auto signature = again->signature(text);
    ASSERT_TRUE(signature);
    EXPECT_TRUE(verifies(again->publicKey(), text, *signature));
}

TEST_F(TpmDeviceKey, ATpmThatDiesMidSignatureFailsThatSignatureAndTheKeyOutlivesIt) {
    // Writing to a connection whose other end is gone raises SIGPIPE, which would end the test
    // process. Ignored, it becomes an ordinary write error.
    signal(SIGPIPE, SIG_IGN);
    Platform platform = platformWith(*keys);
    const auto made = HushvaultKey::load(platform, true, std::nullopt);
    ASSERT_TRUE(made);
    const auto stored = sim.keystore.items;
    const auto text = bytes("brindlow-hushvault-unlock:agent7:1700000000:0123456789abcdef");

    // Stopped, the TPM takes the signature's command and answers nothing; killed then, it dies in
    // the middle of the signature.
    tpm.pause();
    // The call blocks while the TPM is stopped, so it needs a thread of its own.
    // std::launch::async forces one; a deferred task would not start before get().
    auto signing = std::async(std::launch::async, [&] { return made->signature(text); });
    // The kill has to wait until the command has reached the TPM's end, or the signature could
    // fail before it was sent. The loop looks every 10 ms for up to 30 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!tpm.holdsUnreadCommand() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Asked once more because the loop also ends when the deadline passes.
    ASSERT_TRUE(tpm.holdsUnreadCommand()) << "the signature sent the TPM nothing";
    tpm.kill();
    // The broken connection has to end the blocked call. The limit tells a hang apart from a
    // signature that fails.
    ASSERT_EQ(signing.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the signature hangs";
    EXPECT_FALSE(signing.get());
    EXPECT_EQ(sim.keystore.items, stored);

    // Back, the same key loads and signs.
    ASSERT_TRUE(tpm.start());
    // Loaded with false, so this can only be the key stored before the TPM died.
    const auto again = HushvaultKey::load(platform, false, std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->publicKey(), made->publicKey());
    const auto signature = again->signature(text);
    ASSERT_TRUE(signature);
    EXPECT_TRUE(verifies(again->publicKey(), text, *signature));
}

TEST_F(TpmDeviceKey, ADamagedWrappedKeyDoesNotLoad) {
    auto wrapped = keys->makeHardwareKey(std::nullopt);
    ASSERT_TRUE(wrapped);
    // Shows that the blob loads while untouched, so the refusal below comes from the one bit
    // flipped in its fifth byte from the end.
    ASSERT_TRUE(keys->hardwarePublicKey(*wrapped, std::nullopt));
    (*wrapped)[wrapped->size() - 5] ^= 0x40;
    EXPECT_FALSE(keys->hardwarePublicKey(*wrapped, std::nullopt));
    // Input that is no wrapped key at all must be refused as well.
    EXPECT_FALSE(keys->hardwarePublicKey(bytes("not a key"), std::nullopt));
}

// The TPM counts only when its device opens and OpenSSL's tpm2 provider loads for it; otherwise the
// software key serves, and "ownerKey" says so.
TEST_F(TpmDeviceKey, WithoutItsProviderTheTpmCountsAsNoneAndTheSoftwareKeyServes) {
    // The process ID in the name keeps test processes that run at the same time out of each
    // other's folder.
    const std::string emptyFolder = "/tmp/brindlow-no-providers-" + std::to_string(getpid());
    std::filesystem::create_directories(emptyFolder);
    // One setup of a computer, and whether its TPM should count.
    struct Case {
        const char* name;
        std::string device;
        std::optional<std::string> modules;  // where OpenSSL looks for providers; none: its own folder
        std::string tcti;
        bool hardware;
    };
    // The first case works. The other three change one thing in it: the device, the provider's
    // folder or the address.
    const std::vector<Case> cases{
        {"a TPM the provider reaches", "/dev/null", std::nullopt, tpm.tcti(), true},
        {"no device", "/nonexistent/tpmrm0", std::nullopt, tpm.tcti(), false},
        {"the provider is not installed", "/dev/null", emptyFolder, tpm.tcti(), false},
        {"the provider reaches no TPM", "/dev/null", std::nullopt, "swtpm:host=127.0.0.1,port=1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.modules) {
            setenv("OPENSSL_MODULES", c.modules->c_str(), 1);
        } else {
            // A folder set by the case before would otherwise stay in force for this one.
            unsetenv("OPENSSL_MODULES");
        }
        // Set before deviceKeys exists, and so before its first use loads the provider.
        setenv("TPM2OPENSSL_TCTI", c.tcti.c_str(), 1);
        gtk::OpenSslDeviceKeys deviceKeys(c.device);
        // A new one for each case, so that no key stored by the case before can be loaded here.
        sim::SimPlatform computer;
        Platform platform{computer.loop,     computer.loop,     computer.loop,       computer.app,
                          computer.engine,   computer.cookies,  computer.http,       computer.notifications,
                          computer.defaults, computer.opener,   computer.pasteboard, computer.files,
                          computer.process,  computer.loginItem, computer.keepAwake, computer.random,
                          computer.crypto,   computer.keystore, deviceKeys,          computer.background,
                          computer.ownerConfirmation};
        EXPECT_EQ(deviceKeys.hardwareAvailable(), c.hardware);
        HushvaultKey::sayWhere(platform);
        // The value is the build number, a space and the kind of key: build "7" with a TPM that
        // counts gives "7 enclave", and without one "7 keychain".
        EXPECT_EQ(computer.defaults.string("ownerKey"),
                  settings().buildNumber + (c.hardware ? " enclave" : " keychain"));
        const auto key = HushvaultKey::load(platform, true, std::nullopt);
        ASSERT_TRUE(key);
        // Compares the key that was really made with the kind reported above; the signature below
        // must work with either.
        EXPECT_EQ(std::holds_alternative<HushvaultKey::Enclave>(key->key()), c.hardware);
        EXPECT_TRUE(key->signature(bytes("x")));
    }
    // The variable would outlast this test, and the folder it may name is about to be deleted.
    unsetenv("OPENSSL_MODULES");
    std::filesystem::remove_all(emptyFolder);
}

TEST(SoftwareDeviceKey, SignsWhatItsPublicKeyVerifiesAndRefusesWhatIsNoKey) {
    gtk::OpenSslDeviceKeys keys("/nonexistent/tpm");
    EXPECT_FALSE(keys.hardwareAvailable());
    EXPECT_FALSE(keys.hardwareAsksOwner());
    const auto scalar = keys.makeSoftwareKey();
    ASSERT_TRUE(scalar);
    EXPECT_EQ(scalar->size(), 32U);
    const auto publicKey = keys.softwarePublicKey(*scalar);
    ASSERT_TRUE(publicKey);
    // 0x04 marks an uncompressed point: the marker, then 32 bytes of x from index 1 and 32 bytes
    // of y from index 33, 65 bytes in all.
    EXPECT_EQ((*publicKey)[0], 0x04);
    const auto text = bytes("brindlow-hushvault-unlock:a:123456789:0123456789abcdef");
    const auto signature = keys.softwareSignature(*scalar, text);
    ASSERT_TRUE(signature);
    EXPECT_TRUE(verifies(*publicKey, text, *signature));

    // d = 1 is a key: its public key is the curve's generator.
    std::vector<std::uint8_t> one(32, 0);
    // The scalar is big-endian, so a 1 in the last byte makes it the number 1.
    one[31] = 1;
    const auto generator = keys.softwarePublicKey(SecretBytes(std::span<const std::uint8_t>(one)));
    ASSERT_TRUE(generator);
    EXPECT_EQ((*generator)[1], 0x6B);  // Gx starts 6B17D1F2
    EXPECT_EQ((*generator)[33], 0x4F);  // Gy starts 4FE342E2

    const std::vector<std::uint8_t> order = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xBC, 0xE6, 0xFA, 0xAD, 0xA7, 0x17,
                                             0x9E, 0x84, 0xF3, 0xB9, 0xCA, 0xC2, 0xFC, 0x63, 0x25, 0x51};
    // A valid scalar has 32 bytes and lies between 1 and the order less one. The three inputs miss
    // that by being zero, by being a byte short and by being the order itself, the first value
    // above the range.
    for (const auto& notAKey : {std::vector<std::uint8_t>(32, 0), std::vector<std::uint8_t>(31, 7), order}) {
        const SecretBytes secret{std::span<const std::uint8_t>(notAKey)};
        EXPECT_FALSE(keys.softwarePublicKey(secret));
        EXPECT_FALSE(keys.softwareSignature(secret, text));
    }
}

}  // namespace
}  // namespace brindlow::test
