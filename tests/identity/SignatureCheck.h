#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brindlow::test {

// Standard Base64 with padding, decoded strictly: none for anything else (no line breaks, no
// missing padding, no URL-safe alphabet).
std::optional<std::vector<std::uint8_t>> fromBase64(const std::string& text);

// True when `publicKey` is a P-256 point in X9.63 uncompressed form, `signature` is one DER
// ECDSA-Sig-Value exactly (nothing before or after it), and OpenSSL verifies it over the SHA-256
// digest of `data` with that key.
bool verifies(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> data,
              std::span<const std::uint8_t> signature);

}  // namespace brindlow::test
