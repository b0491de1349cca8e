#pragma once

#include <mutex>
#include <string>

#include "platform/DeviceKeys.h"

struct ossl_lib_ctx_st;
struct ossl_provider_st;

namespace brindlow::gtk {

// P-256 keys through OpenSSL 3: software keys with its default provider, and keys made inside the
// computer's TPM 2.0 through the tpm2 provider, which hands out only the TPM-wrapped blob of a key.
// The provider reaches the TPM the way its TPM2OPENSSL_TCTI says (the entry point pins the kernel's
// resource manager). Every call may come from any thread; the TPM is used by one at a time.
class OpenSslDeviceKeys final : public DeviceKeys {
public:
    // `tpmDevice` is the device whose opening, together with the provider loading, says the shell
    // may use a TPM here.
    explicit OpenSslDeviceKeys(std::string tpmDevice);
    OpenSslDeviceKeys(const OpenSslDeviceKeys&) = delete;
    OpenSslDeviceKeys& operator=(const OpenSslDeviceKeys&) = delete;
    ~OpenSslDeviceKeys() override;

    bool hardwareAvailable() const override;
    // A TPM key carries no rule of its own that asks the user: the shell asks first.
    bool hardwareAsksOwner() const override { return false; }

    std::optional<SecretBytes> makeSoftwareKey() override;
    std::optional<PublicKeyBytes> softwarePublicKey(const SecretBytes& scalar) override;
    std::optional<std::vector<std::uint8_t>> softwareSignature(const SecretBytes& scalar,
                                                               std::span<const std::uint8_t> data) override;

    std::optional<std::vector<std::uint8_t>> makeHardwareKey(const Asking& asking) override;
    std::optional<PublicKeyBytes> hardwarePublicKey(std::span<const std::uint8_t> wrapped, const Asking& asking) override;
    // Asks the TPM for a few random bytes.
    bool hardwareAnswers() override;
    std::optional<std::vector<std::uint8_t>> hardwareSignature(std::span<const std::uint8_t> wrapped,
                                                               std::span<const std::uint8_t> data,
                                                               const Asking& asking) override;

private:
    // Whether the device opens and the provider loads for it; makes no key.
    bool tpmUsable();
    // The library context with the tpm2 provider loaded; null when it cannot be loaded. Call with
    // `tpmUse_` held.
    ossl_lib_ctx_st* tpm();
    // Unloads the provider, so that the next use connects to the TPM afresh.
    void dropTpm();

    std::string tpmDevice_;
    mutable std::once_flag decided_;
    mutable bool hardware_ = false;
    std::mutex tpmUse_;
    ossl_lib_ctx_st* tpm_ = nullptr;
    ossl_provider_st* tpmProvider_ = nullptr;
    ossl_provider_st* defaultProvider_ = nullptr;
};

}  // namespace brindlow::gtk
