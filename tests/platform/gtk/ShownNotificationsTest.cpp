/*
 * Checks the bounded record of notifications on screen, which is looked up both by the server's id
 * and by the app's own name for a notification. The tests add entries with shown, remove them with
 * closed, and then ask in both directions, since the two lookups must stay in step when an entry
 * is replaced, closed or pushed out by the limit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/gtk/ShownNotifications.h"

namespace brindlow::gtk {
namespace {

UserInfo hash(const std::string& to) { return {{"hash", to}}; }

TEST(ShownNotifications, AFloodKeepsOnlyTheNewestAndTheirClicks) {
    ShownNotifications shown(500);
    // With a limit of 500, ids 99501 to 100000 are left at the end, so 99500 is the newest one
    // forgotten.
    for (std::uint32_t id = 1; id <= 100'000; ++id) {
        shown.shown(id, "mail-" + std::to_string(id), hash("#/c/" + std::to_string(id)));
        ASSERT_LE(shown.size(), 500U);
    }
    EXPECT_EQ(shown.size(), 500U);
    EXPECT_EQ(shown.userInfo(100'000), hash("#/c/100000"));
    EXPECT_EQ(shown.userInfo(99'501), hash("#/c/99501"));
    EXPECT_FALSE(shown.has(99'500)) << "the oldest are forgotten first";
    EXPECT_FALSE(shown.serverId("mail-99500"));
    EXPECT_EQ(shown.serverId("mail-99501"), 99'501U);
}

TEST(ShownNotifications, AReplacementTakesThePlaceOfWhatItReplaces) {
    struct Case {
        const char* name;
        std::uint32_t secondId;  // what the server answers for the second notification of "chat-7"
    };
    const Case cases[] = {{"the server keeps its id", 4}, {"the server gives a new id", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second call fills the limit of 2, so the third fits only by taking over the place of
        // "chat-7".
        ShownNotifications shown(2);
        shown.shown(4, "chat-7", hash("first"));
        shown.shown(5, "other", hash("other"));
        shown.shown(c.secondId, "chat-7", hash("second"));
        EXPECT_EQ(shown.size(), 2U);
        EXPECT_EQ(shown.serverId("chat-7"), c.secondId);
        EXPECT_EQ(shown.userInfo(c.secondId), hash("second"));
        EXPECT_EQ(shown.has(4), c.secondId == 4) << "a replaced notification is not clicked any more";
        EXPECT_TRUE(shown.has(5)) << "a replacement does not count twice";
    }
}

TEST(ShownNotifications, AClosedOneIsForgottenAndAnIdReusedByTheServerBelongsToTheNewOne) {
    ShownNotifications shown(10);
    shown.shown(1, "a", hash("a"));
    shown.shown(2, "b", hash("b"));
    shown.closed(1);
    EXPECT_FALSE(shown.has(1));
    EXPECT_FALSE(shown.serverId("a"));
    shown.closed(7);  // never shown: nothing happens
    EXPECT_EQ(shown.size(), 1U);

    // Id 2 passes from "b" to "c". The name "b" must go too, or it would lead to c's notification.
    shown.shown(2, "c", hash("c"));
    EXPECT_EQ(shown.userInfo(2), hash("c"));
    EXPECT_FALSE(shown.serverId("b")) << "b's id now shows c";
    EXPECT_EQ(shown.size(), 1U);
}

}  // namespace
}  // namespace brindlow::gtk
