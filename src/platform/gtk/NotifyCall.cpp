/*
 * Builds the arguments of a desktop notification call from a request, without sending anything.
 */
#include "platform/gtk/NotifyCall.h"

namespace brindlow::gtk {

std::string markupEscaped(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    // Going byte by byte is enough, as UTF-8 never uses these three values inside a longer
    // sequence. Added entities are not read again, so nothing is escaped twice.
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

NotifyCall notifyCall(const NotificationRequest& request, const std::string& appId, std::uint32_t replacesId,
                      std::uint32_t presentation, bool bodyMarkup) {
    NotifyCall call;
    call.appName = "Brindlow";
    call.replacesId = replacesId;
    call.appIcon = appId;
    call.summary = request.title;
    // Subtitle "S" and body "B" give two lines; if one is empty, the other stands alone without a
    // line break.
    call.body = request.subtitle.empty() ? request.body
                : request.body.empty()   ? request.subtitle
                                         : request.subtitle + "\n" + request.body;
    if (bodyMarkup) call.body = markupEscaped(call.body);
    // The list holds pairs of an action key and its label.
    call.actions = {"default", "Open"};
    call.hints["desktop-entry"] = appId;
    // Sound needs both the request and the presentation bit; otherwise the server is told to stay
    // silent.
    if (request.sound && (presentation & Presentation::sound))
        call.hints["sound-name"] = std::string("message-new-instant");
    else
        call.hints["suppress-sound"] = true;
    return call;
}

}  // namespace brindlow::gtk
