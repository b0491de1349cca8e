/*
 * Checks how a security origin is judged: whether it belongs to the app, which address it forms,
 * and whether a frame shows a built-in page. The fixture installs the test settings first, because
 * the accepted hosts depend on them.
 */
#include "web/PageOrigin.h"

#include <gtest/gtest.h>

#include "sim/TestSettings.h"

namespace brindlow {
namespace {

class PageOrigin : public ::testing::Test {
protected:
    void SetUp() override { sim::installTestSettings(); }
};

struct OriginCase {
    const char* name;
    SecurityOrigin origin;
    bool accepted;
};

// A port of 0 means that none was given. Any other port is refused, even 443, the default for
// https. The host badexample.net is refused because a company host needs a dot before the domain.
TEST_F(PageOrigin, OnlyTheAppsOwnOriginsWithoutAPortAreAccepted) {
    const OriginCase cases[] = {
        {"home origin", {"https", "app.example.com", 0}, true},
        {"company host", {"https", "acme.example.net", 0}, true},
        {"bare company-site domain", {"https", "example.net", 0}, true},
        {"company host over http", {"http", "acme.example.net", 0}, false},
        {"home over http", {"http", "app.example.com", 0}, false},
        {"company host with a port", {"https", "acme.example.net", 444}, false},
        {"home with the default port written", {"https", "app.example.com", 443}, false},
        {"another site", {"https", "elsewhere.example.org", 0}, false},
        {"a host that only ends like the domain", {"https", "badexample.net", 0}, false},
        {"opaque origin", {"", "", 0}, false},
        {"protocol that forms no address", {"ht tp", "app.example.com", 0}, false},
        {"host that forms no address", {"https", "app example.com", 0}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(fromApp(c.origin), c.accepted) << c.name;
}

TEST_F(PageOrigin, AddressIsProtocolHostAndRootPath) {
    const auto address = originAddress({"https", "acme.example.net", 0});
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(address->absoluteString(), "https://acme.example.net/");
    // A port gives no address at all, not one with the port left out.
    EXPECT_FALSE(originAddress({"https", "acme.example.net", 8443}).has_value());
}

struct FrameCase {
    const char* name;
    FrameInfo frame;
    bool builtIn;
};

// Both conditions must hold: the main frame, and an origin that is empty throughout. A port of
// 8080 without a host is enough to fail the second.
TEST_F(PageOrigin, BuiltInPageIsAMainFrameWithoutAWebOrigin) {
    const FrameCase cases[] = {
        {"main frame, opaque origin", {true, {"", "", 0}, std::nullopt}, true},
        {"nested frame, opaque origin", {false, {"", "", 0}, std::nullopt}, false},
        {"main frame of the home page", {true, {"https", "app.example.com", 0}, std::nullopt}, false},
        {"main frame of another site", {true, {"https", "elsewhere.example.org", 0}, std::nullopt}, false},
        {"main frame, a port but no host", {true, {"", "", 8080}, std::nullopt}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(fromBuiltInPage(c.frame), c.builtIn) << c.name;
}

}  // namespace
}  // namespace brindlow
