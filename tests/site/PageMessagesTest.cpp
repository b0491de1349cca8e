#include "site/PageMessages.h"

#include <gtest/gtest.h>

namespace brindlow {
namespace {

// The handler names are what the web app's and the call page's scripts post to.
TEST(PageMessages, EachMessageHasItsHandlerNameAndIsFoundByIt) {
    const struct {
        PageMessage message;
        const char* name;
    } cases[] = {
        {PageMessage::emailFrame, "emailFrame"},
        {PageMessage::mailSounded, "mailSounded"},
        {PageMessage::signIn, "signIn"},
        {PageMessage::brindlowKey, "brindlowKey"},
        {PageMessage::callOn, "callOn"},
        {PageMessage::callLeft, "callLeft"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(handlerName(c.message), c.name);
        EXPECT_EQ(pageMessage(c.name), c.message) << c.name;
    }
}

TEST(PageMessages, OtherNamesAreNoMessage) {
    for (const char* name : {"", "emailframe", "mailSounded ", "brindlowKey2", "callleft"})
        EXPECT_EQ(pageMessage(name), std::nullopt) << name;
}

}  // namespace
}  // namespace brindlow
