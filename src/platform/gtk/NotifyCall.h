#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/NotificationCentre.h"

namespace brindlow::gtk {

// The arguments of one org.freedesktop.Notifications.Notify call, as plain values.
struct NotifyCall {
    using Hint = std::variant<std::string, bool>;

    std::string appName;
    std::uint32_t replacesId = 0;
    std::string appIcon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    std::map<std::string, Hint> hints;
    std::int32_t expireTimeout = -1;

    friend bool operator==(const NotifyCall&, const NotifyCall&) = default;
};

// The Notify call for a notification request. The protocol has no subtitle: it leads the body.
// `presentation` holds the Presentation bits the request may use (all of them in the background).
// `bodyMarkup`: the server reads the body as markup (its "body-markup" capability), so the body's
// text is escaped to show as written; the summary is plain text on every server.
NotifyCall notifyCall(const NotificationRequest& request, const std::string& appId, std::uint32_t replacesId,
                      std::uint32_t presentation, bool bodyMarkup);

// Text escaped for a body the server reads as markup: only the three characters markup gives a
// meaning, so servers that know only these entities show it right too.
std::string markupEscaped(const std::string& text);

}  // namespace brindlow::gtk
