#include "platform/gtk/PageMessageWire.h"

namespace brindlow::gtk::wire {

namespace {

// A GVariant string must be UTF-8: given anything else, GLib complains and carries the words
// "[Invalid UTF-8]" instead of the whole text. Only the bad bytes are replaced here (U+FFFD). It
// also ends at the first NUL, as the C string it is written from does.
std::string carriable(const std::string& text) {
    const char* start = text.c_str();
    const auto length = static_cast<gssize>(std::char_traits<char>::length(start));
    if (g_utf8_validate(start, length, nullptr)) return std::string(start, static_cast<std::size_t>(length));
    gchar* valid = g_utf8_make_valid(start, length);
    std::string result(valid);
    g_free(valid);
    return result;
}

}  // namespace

GVariant* writePageMessage(const PageMessage& message) {
    return g_variant_new(pageMessageType, carriable(message.name).c_str(), carriable(message.bodyJson).c_str(),
                         message.isMainFrame, carriable(message.frameUri).c_str(), carriable(message.protocol).c_str(),
                         carriable(message.host).c_str(), static_cast<guint16>(message.port));
}

std::optional<PageMessage> readPageMessage(GVariant* parameters) {
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(pageMessageType))) return std::nullopt;
    const char* name = nullptr;
    const char* body = nullptr;
    gboolean isMainFrame = FALSE;
    const char* frameUri = nullptr;
    const char* protocol = nullptr;
    const char* host = nullptr;
    guint16 port = 0;
    g_variant_get(parameters, "(&s&sb&s&s&sq)", &name, &body, &isMainFrame, &frameUri, &protocol, &host, &port);
    return PageMessage{name, body, isMainFrame != FALSE, frameUri, protocol, host, port};
}

}  // namespace brindlow::gtk::wire
