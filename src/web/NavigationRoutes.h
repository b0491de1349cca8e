#pragma once

#include <optional>

#include "base/Url.h"
#include "platform/NavigationDelegate.h"

namespace brindlow {

// What the controller does beside answering a navigation.
enum class Follow { nothing, openCall, signIn, connect, openOutside };

// Where a navigation of the main web view goes: the answer to the engine, whether it ends every
// call first (signing out or in), and what follows. Reads the settings `site` and `appDomain`.
struct ActionRoute {
    ActionPolicy policy = ActionPolicy::cancel;
    bool endsCalls = false;
    Follow then = Follow::nothing;

    friend bool operator==(const ActionRoute&, const ActionRoute&) = default;
};
ActionRoute routeAction(const NavigationAction& action);

// Whether the engine shows a response or saves it. A response for a nested frame of another site is
// never saved: answered allow, the engine shows it or, for a type it cannot show, nothing.
ResponsePolicy routeResponse(const NavigationResponse& response);

// What a request of the page for a new window becomes; the page never gets a second window.
enum class NewWindowRoute { nothing, openCall, attachment, connect, openOutside };
NewWindowRoute routeNewWindow(const std::optional<Url>& url);

}  // namespace brindlow
