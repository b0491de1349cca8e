#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/DeviceKeys.h"

namespace brindlow::sim {

// Real P-256 keys (OpenSSL), so that tests can verify what the core signs. The "hardware" keeps its
// keys in this object's memory and wraps each as a name only this object knows: another
// SimDeviceKeys is another computer, where the wrapped key does not load. The test sets whether
// there is hardware, whether it asks the owner itself, and makes it refuse.
class SimDeviceKeys final : public DeviceKeys {
public:
    SimDeviceKeys();

    bool hardwareAvailable() const override { return hardware; }
    bool hardwareAsksOwner() const override { return asksOwner; }

    std::optional<SecretBytes> makeSoftwareKey() override;
    std::optional<PublicKeyBytes> softwarePublicKey(const SecretBytes& scalar) override;
    std::optional<std::vector<std::uint8_t>> softwareSignature(const SecretBytes& scalar,
                                                               std::span<const std::uint8_t> data) override;

    std::optional<std::vector<std::uint8_t>> makeHardwareKey(const Asking& asking) override;
    std::optional<PublicKeyBytes> hardwarePublicKey(std::span<const std::uint8_t> wrapped, const Asking& asking) override;
    bool hardwareAnswers() override { return answering; }
    std::optional<std::vector<std::uint8_t>> hardwareSignature(std::span<const std::uint8_t> wrapped,
                                                               std::span<const std::uint8_t> data,
                                                               const Asking& asking) override;

    bool hardware = false;
    bool asksOwner = false;
    bool refusesToMake = false;
    bool refusesToSign = false;
    // False while the hardware is busy or gone for a moment: it loads no wrapped key, signs nothing
    // and says it does not answer. Making a key is left to refusesToMake, so that a test can have
    // the hardware back just in time for it.
    bool answering = true;
    // Every reason the hardware was handed, in order (none when it was handed none).
    std::vector<Asking> askedWith;
    int hardwareKeysMade = 0;

private:
    const SecretBytes* held(std::span<const std::uint8_t> wrapped) const;

    std::string computer_;
    std::map<std::string, SecretBytes> held_;
};

}  // namespace brindlow::sim
