#pragma once

#include <memory>
#include <vector>

#include "base/Url.h"
#include "platform/Platform.h"
#include "platform/ScriptMessage.h"

namespace brindlow {

// Signing in through the system browser and taking the signed-in state back into the main web
// view: the hand-off, the waiting page, the callback, the ticket redemption, the swap watchdog and
// the connect flow. Lives on the main loop.
class SignIn final : public std::enable_shared_from_this<SignIn> {
public:
    void signIn(const Url& url);
    void waitingSays(const ScriptMessage& message);
    // Addresses of the application's scheme handed over by the system.
    void open(const std::vector<Url>& urls);
    void connect(const Url& url);
    // A load of the main web view has started: the swap is not stuck.
    void navigationStarted();

    // ---- State ----
    // Watchdog of the sign-in swap; kept (invalidated) once a load starts.
    std::unique_ptr<Timer> swapWatch;
};

}  // namespace brindlow
