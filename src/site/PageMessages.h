#pragma once

#include <optional>
#include <string_view>

namespace brindlow {

// What the app's pages post to the shell, by the handler they post to
// (`webkit.messageHandlers.<handler>.postMessage(body)`).
enum class PageMessage {
    // The main view's page: the email under the pointer, mail it has sounded, the waiting page's
    // buttons, and the device key's requests.
    emailFrame,
    mailSounded,
    signIn,
    brindlowKey,
    // A call page, through the script the call window injects: a call runs or not, the user left.
    callOn,
    callLeft,
};

// The handler's name: "emailFrame", "mailSounded", "signIn", "brindlowKey", "callOn", "callLeft".
std::string_view handlerName(PageMessage message);
// The message of the handler called `name`; none for any other name.
std::optional<PageMessage> pageMessage(std::string_view name);

}  // namespace brindlow
