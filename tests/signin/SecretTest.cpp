#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "signin/Secret.h"

namespace brindlow::test {
namespace {

TEST(Secret, WipingZeroesTheBytesTheTextHeld) {
    std::string text(64, 'x');
    const char* bytes = text.data();
    const std::size_t capacity = text.capacity();
    wipe(text);
    EXPECT_TRUE(text.empty());
    // Cleared, the string keeps its buffer: its old bytes can be looked at.
    ASSERT_EQ(text.data(), bytes);
    EXPECT_TRUE(std::all_of(bytes, bytes + capacity, [](char c) { return c == 0; }));

    std::vector<std::uint8_t> random(32, 0xA5);
    const std::uint8_t* start = random.data();
    wipe(random);
    EXPECT_TRUE(random.empty());
    EXPECT_TRUE(std::all_of(start, start + 32, [](std::uint8_t b) { return b == 0; }));
}

TEST(Secret, AMoveLeavesTheTextOnlyInTheNewOwner) {
    Secret first(std::string(43, 'v'));
    Secret second(std::move(first));
    EXPECT_EQ(second.text(), std::string(43, 'v'));
    EXPECT_TRUE(first.text().empty());  // NOLINT(bugprone-use-after-move,clang-analyzer-cplusplus.Move): the point of the test

    Secret third;
    third = std::move(second);
    EXPECT_EQ(third.text(), std::string(43, 'v'));
    EXPECT_TRUE(second.text().empty());  // NOLINT(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
}

}  // namespace
}  // namespace brindlow::test
