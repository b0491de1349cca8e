#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/SecretBytes.h"

namespace brindlow {

// A P-256 public key in X9.63 uncompressed form: 0x04, then X and Y, 32 bytes each.
using PublicKeyBytes = std::array<std::uint8_t, 65>;

// When given, the reason the key hardware shows if it asks the owner by itself before it lets a
// key be made or used.
using Asking = std::optional<std::string>;

// P-256 signing keys, made in software or inside the computer's key hardware. Signatures are ECDSA
// over the SHA-256 digest of the data, in DER form. Every call is safe from any thread and may block
// (hardware is slow, or asks the owner); none is made on the main loop.
class DeviceKeys {
public:
    virtual ~DeviceKeys() = default;

    // Whether this computer has key hardware the shell can use. Decided once, when first asked,
    // without making a key; it does not change while the shell runs.
    virtual bool hardwareAvailable() const = 0;
    // Whether that hardware asks the owner itself before a key is used. When it does not, the
    // shell asks before every use.
    virtual bool hardwareAsksOwner() const = 0;

    // A software key is carried as its 32-byte private scalar.
    virtual std::optional<SecretBytes> makeSoftwareKey() = 0;
    // None when the bytes are not a valid P-256 private scalar.
    virtual std::optional<PublicKeyBytes> softwarePublicKey(const SecretBytes& scalar) = 0;
    virtual std::optional<std::vector<std::uint8_t>> softwareSignature(const SecretBytes& scalar,
                                                                       std::span<const std::uint8_t> data) = 0;

    // A hardware key is carried as the hardware's wrapped form of it, which loads on this computer
    // only; the private key never leaves the hardware.
    virtual std::optional<std::vector<std::uint8_t>> makeHardwareKey(const Asking& asking) = 0;
    // None when the wrapped key does not load here (another computer's, damaged, or the hardware
    // was reset), and equally when the hardware does not answer at all.
    virtual std::optional<PublicKeyBytes> hardwarePublicKey(std::span<const std::uint8_t> wrapped,
                                                            const Asking& asking) = 0;
    // Whether the hardware answers now, asked for something that needs no key. Tells a wrapped key
    // the hardware refuses from hardware that is busy, resetting or gone for a moment.
    virtual bool hardwareAnswers() = 0;
    // None when the hardware refuses, for instance when the owner does not confirm.
    virtual std::optional<std::vector<std::uint8_t>> hardwareSignature(std::span<const std::uint8_t> wrapped,
                                                                       std::span<const std::uint8_t> data,
                                                                       const Asking& asking) = 0;
};

}  // namespace brindlow
