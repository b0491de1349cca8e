#include "site/PageMessages.h"
#include "web/MailView.h"
#include "web/PageOrigin.h"
#include "site/TellFrames.h"

namespace brindlow {

void MailView::didReceive(const ScriptMessage& message) {
    const std::optional<PageMessage> said = pageMessage(message.name);
    if (said == PageMessage::signIn) {
        // Only the waiting page speaks on this channel, and it has no web origin; a message from
        // any site's page or frame would otherwise steer the sign-in.
        if (fromBuiltInPage(message.frameInfo)) shell_.waitingSays(message);
        return;
    }
    const SecurityOrigin& origin = message.frameInfo.securityOrigin;
    if (!fromApp(origin)) return;
    if (said == PageMessage::mailSounded) {
        shell_.mailSounded(reportingHost(message.frameInfo),
                           message.body.is_array() ? message.body : nlohmann::json::array());
        return;
    }
    if (said == PageMessage::emailFrame)
        overEmail_ = message.body.is_string() ? message.body.get<std::string>() : std::string();
}

void MailView::didReceiveWithReply(const ScriptMessage& message, ScriptReply reply) {
    if (pageMessage(message.name) == PageMessage::brindlowKey) shell_.keyRequest(message, std::move(reply));
}

void MailView::tellFrames(const std::string& event) { page_->evaluateJavaScript(tellFramesScript(event)); }

}  // namespace brindlow
