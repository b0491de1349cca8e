#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "platform/gtk/PageMessageWire.h"

namespace {

using namespace brindlow;
using namespace brindlow::gtk;

// The serialised form the message travels in between the web process and the view.
GBytes* serialised(GVariant* parameters) {
    g_variant_ref_sink(parameters);
    GBytes* bytes = g_variant_get_data_as_bytes(parameters);
    g_variant_unref(parameters);
    return bytes;
}

std::optional<PageMessage> fromBytes(GBytes* bytes) {
    GVariant* parameters = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE(wire::pageMessageType), bytes, FALSE));
    std::optional<PageMessage> message = wire::readPageMessage(parameters);
    g_variant_unref(parameters);
    return message;
}

// What a GVariant string can carry of a text: up to its first NUL byte.
bool carriable(const std::string& text) { return text.find('\0') == std::string::npos && fuzz::validUtf8(text); }

}  // namespace

// A GLib critical or warning (a string it refuses, a type it does not expect) is a finding too.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Any bytes at all, read as a message's parameters: never a crash, and whatever is read is UTF-8.
    {
        GBytes* bytes = g_bytes_new(data, size);
        const std::optional<PageMessage> read = fromBytes(bytes);
        g_bytes_unref(bytes);
        FUZZ_CHECK(read.has_value());
        for (const std::string* text : {&read->name, &read->bodyJson, &read->frameUri, &read->protocol, &read->host})
            FUZZ_CHECK(fuzz::validUtf8(*text));
        // Parameters of another type are no page message.
        GVariant* other = g_variant_ref_sink(g_variant_new("(sb)", "x", TRUE));
        FUZZ_CHECK(!wire::readPageMessage(other));
        g_variant_unref(other);
    }

    // A message written and read back is the same message.
    FuzzedDataProvider input(data, size);
    PageMessage message;
    message.name = input.ConsumeRandomLengthString(64);
    message.isMainFrame = input.ConsumeBool();
    message.port = input.ConsumeIntegral<std::uint16_t>();
    message.frameUri = input.ConsumeRandomLengthString(256);
    message.protocol = input.ConsumeRandomLengthString(16);
    message.host = input.ConsumeRandomLengthString(64);
    message.bodyJson = input.ConsumeRemainingBytesAsString();

    GVariant* written = wire::writePageMessage(message);
    FUZZ_CHECK(written != nullptr);
    GBytes* bytes = serialised(written);
    const std::optional<PageMessage> read = fromBytes(bytes);
    g_bytes_unref(bytes);
    FUZZ_CHECK(read.has_value() && read->isMainFrame == message.isMainFrame && read->port == message.port);
    const bool plain = carriable(message.name) && carriable(message.bodyJson) && carriable(message.frameUri) &&
                       carriable(message.protocol) && carriable(message.host);
    if (plain) FUZZ_CHECK(read == message);
    return 0;
}
