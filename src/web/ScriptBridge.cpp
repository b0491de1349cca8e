#include "app/AppDelegate.h"
#include "web/PageOrigin.h"
#include "web/TellFrames.h"

namespace brindlow {

void AppDelegate::didReceive(const ScriptMessage& message) {
    if (message.name == "signIn") {
        // Only the waiting page speaks on this channel, and it has no web origin; a message from
        // any site's page or frame would otherwise steer the sign-in.
        if (fromBuiltInPage(message.frameInfo)) waitingSays(message);
        return;
    }
    const SecurityOrigin& origin = message.frameInfo.securityOrigin;
    if (!fromApp(origin)) return;
    if (message.name == "mailSounded") {
        heardMail(origin.host, message.body.is_array() ? message.body : nlohmann::json::array());
        return;
    }
    if (web) web->overEmail = message.body.is_string() ? message.body.get<std::string>() : std::string();
}

void AppDelegate::tellFrames(const std::string& event) {
    if (web) web->evaluateJavaScript(tellFramesScript(event));
}

}  // namespace brindlow
