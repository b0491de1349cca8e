/*
 * Draws random bytes from OpenSSL and makes upper-case version 4 UUIDs of them. When OpenSSL
 * fails, secureBytes returns nullopt, while uuid falls back on GLib's generator.
 */
#include "platform/gtk/SystemRandom.h"

#include <glib.h>
#include <openssl/rand.h>

#include <limits>

#include "platform/gtk/Owned.h"

namespace brindlow::gtk {

std::string SystemRandom::uuid() {
    auto random = secureBytes(16);
    if (!random) {
        std::string text = takeString(g_uuid_string_random());
        for (char& c : text) c = g_ascii_toupper(c);
        return text;
    }
    auto& bytes = *random;
    // Only the upper four bits change: 0xAB becomes 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static const char* hex = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before these bytes give the 8-4-4-4-12 grouping.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 0x0F];
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> SystemRandom::secureBytes(std::size_t count) {
    // RAND_bytes takes an int, so a larger count would be cut short by the cast.
    if (count > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    std::vector<std::uint8_t> bytes(count);
    if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) return std::nullopt;
    return bytes;
}

}  // namespace brindlow::gtk
