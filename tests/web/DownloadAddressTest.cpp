/*
 * Checks that downloadAddress adds download=1 to an address by changing its text as little as
 * possible, then reads the result back as query items to see that servers would find the added
 * one.
 */
#include "downloads/DownloadAddress.h"

#include <gtest/gtest.h>

namespace brindlow {
namespace {

struct AddressCase {
    const char* name;
    const char* part;
    const char* download;
};

// The new item goes in front of any fragment, joined by "?" or "&" as needed: "part/12?" gets no
// "&" because its query is empty. What was there must stay letter for letter, since decoding and
// encoding again could turn "a%26b+c" into another value. An existing download=1 is neither
// replaced nor merged.
TEST(DownloadAddress, AppendsDownloadAfterTheQueryAsWritten) {
    const AddressCase cases[] = {
        {"no query", "https://acme.example.net/mail/part/12", "https://acme.example.net/mail/part/12?download=1"},
        {"one item", "https://acme.example.net/mail/part/12?n=2", "https://acme.example.net/mail/part/12?n=2&download=1"},
        {"question mark alone", "https://acme.example.net/mail/part/12?", "https://acme.example.net/mail/part/12?download=1"},
        {"fragment stays last", "https://app.example.com/part/1?a=1#top", "https://app.example.com/part/1?a=1&download=1#top"},
        {"fragment without query", "https://app.example.com/part/1#top", "https://app.example.com/part/1?download=1#top"},
        {"encoded items keep their text", "https://app.example.com/part/1?q=a%26b+c&name=%C3%A9",
         "https://app.example.com/part/1?q=a%26b+c&name=%C3%A9&download=1"},
        {"item already asking to download", "https://app.example.com/part/1?download=1",
         "https://app.example.com/part/1?download=1&download=1"},
    };
    for (const auto& c : cases) {
        const auto part = Url::parse(c.part);
        // Stops here if the address can't be parsed, as the next step reads the value.
        ASSERT_TRUE(part.has_value()) << c.name;
        const auto address = downloadAddress(*part);
        ASSERT_TRUE(address.has_value()) << c.name;
        EXPECT_EQ(address->absoluteString(), c.download) << c.name;
    }
}

TEST(DownloadAddress, TheAddedItemReadsAsDownloadOne) {
    const auto address = downloadAddress(*Url::parse("https://app.example.com/part/1?a=x%20y"));
    ASSERT_TRUE(address.has_value());
    const auto items = address->queryItems();
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 2U);
    // Items come back decoded, so the "%20" of the address is a space here.
    EXPECT_EQ((*items)[0], (QueryItem{"a", "x y"}));
    EXPECT_EQ((*items)[1], (QueryItem{"download", "1"}));
}

}  // namespace
}  // namespace brindlow
