/*
 * Checks that a page message survives being written to a GVariant and read back from its bytes.
 * The helper carried does the whole trip, and the tests compare what comes out with what went in.
 * It also counts GLib's critical messages during the write, so a string that GLib rejects fails
 * the test even if something readable comes back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/gtk/PageMessageWire.h"

namespace brindlow::gtk {
namespace {

void countCritical(const gchar*, GLogLevelFlags, const gchar*, gpointer criticals) { ++*static_cast<int*>(criticals); }

// Writes the message and reads it back from its serialised form, as the view receives it from the
// web process. GLib refusing what it is given fails the test.
std::optional<PageMessage> carried(const PageMessage& message) {
    int criticals = 0;
    const guint handler = g_log_set_handler("GLib", G_LOG_LEVEL_CRITICAL, countCritical, &criticals);
    // The handler is in place only around the write, so complaints from elsewhere are not counted.
    GVariant* written = g_variant_ref_sink(wire::writePageMessage(message));
    g_log_remove_handler("GLib", handler);
    EXPECT_EQ(criticals, 0) << "GLib refused a string of the message";
    GBytes* bytes = g_variant_get_data_as_bytes(written);
    g_variant_unref(written);
    // FALSE makes GLib check the bytes against the type and not take them as well-formed.
    GVariant* read = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE(wire::pageMessageType), bytes, FALSE));
    g_bytes_unref(bytes);
    std::optional<PageMessage> result = wire::readPageMessage(read);
    g_variant_unref(read);
    return result;
}

TEST(PageMessageWire, AMessageComesBackAsItWasWritten) {
    const PageMessage message{"brindlowKey", R"({"action":"sign","text":"caf\u00e9 €"})", true,
                              "https://example.net/setup", "https", "example.net", 8443};
    EXPECT_EQ(carried(message), message);
}

TEST(PageMessageWire, TextThatIsNotUtf8LosesOnlyItsBadBytes) {
    PageMessage message{"mailSounded", "[41]", false, "https://acme.example.net/\xff", "https", "acme.example.net", 0};
    // In the body set below, \xc3 opens a two-byte sequence that the closing quote does not
    // continue. Only that byte becomes U+FFFD (ef bf bd), and the quote stays.
    message.bodyJson = "\"a\xc3\"";
    const std::optional<PageMessage> read = carried(message);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bodyJson, "\"a\xef\xbf\xbd\"");
    EXPECT_EQ(read->frameUri, "https://acme.example.net/\xef\xbf\xbd");
    EXPECT_EQ(read->name, "mailSounded");
    EXPECT_EQ(read->host, "acme.example.net");
}

TEST(PageMessageWire, ParametersOfAnotherTypeAreNoPageMessage) {
    // A variant of another type, like a null one, must give an empty result and not a partly
    // filled message.
    GVariant* other = g_variant_ref_sink(g_variant_new(wire::linkActivatedType, "https://a.example/", TRUE, "https", "a.example", 0));
    EXPECT_FALSE(wire::readPageMessage(other));
    g_variant_unref(other);
    EXPECT_FALSE(wire::readPageMessage(nullptr));
}

}  // namespace
}  // namespace brindlow::gtk
