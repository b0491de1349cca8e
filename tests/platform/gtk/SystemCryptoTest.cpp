/*
 * Checks the base64 encoding against known texts, for every padding length and for input longer
 * than a line.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gtk/SystemCrypto.h"

namespace brindlow::gtk {
namespace {

TEST(SystemCrypto, Base64IsTheStandardPaddedAlphabetOnOneLine) {
    // The last case reaches the end of the alphabet: fb ff splits into 62, 63 and 60, which are
    // "+", "/" and "8".
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xfb\xff", "+/8="},
    };
    const SystemCrypto crypto;
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(crypto.base64(bytes), c.text);
    }
    // Longer than one line of PEM: still no line break.
    std::string repeated;
    // "xxx" encodes to "eHh4", so 60 bytes make 80 characters, past PEM's 64.
    for (int i = 0; i < 20; ++i) repeated += "eHh4";
    EXPECT_EQ(crypto.base64(std::vector<std::uint8_t>(60, 'x')), repeated);
}

}  // namespace
}  // namespace brindlow::gtk
