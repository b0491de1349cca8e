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

TEST(Secret, AMoveWipesTheBytesItLeavesBehind) {
    const std::string text(43, 'v');
    const struct {
        const char* name;
        Secret (*move)(Secret& from);
    } cases[] = {
        {"construction", [](Secret& from) { return Secret(std::move(from)); }},
        {"assignment",
         [](Secret& from) {
             Secret to("held before");
             to = std::move(from);
             return to;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Secret source(text);
        // A moved string may hand its buffer on whole: then the bytes are still the new owner's,
        // and not zero.
        const char* bytes = source.text().data();
        const std::size_t capacity = source.text().capacity();
        const Secret target = c.move(source);
        EXPECT_EQ(target.text(), text);
        EXPECT_NE(target.text().data(), bytes);
        EXPECT_TRUE(source.text().empty());  // NOLINT(bugprone-use-after-move,clang-analyzer-cplusplus.Move): the point of the test
        ASSERT_EQ(source.text().data(), bytes);
        EXPECT_TRUE(std::all_of(bytes, bytes + capacity, [](char b) { return b == 0; }));
    }
}

}  // namespace
}  // namespace brindlow::test
