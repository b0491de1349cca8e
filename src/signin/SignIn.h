#pragma once

#include <memory>
#include <vector>

#include "base/Url.h"
#include "platform/Platform.h"
#include "platform/ScriptMessage.h"

namespace brindlow {

// Signing in through the system browser. Not built yet: only the swap watch is kept (and stopped
// when a load starts); every operation below says what happens meanwhile. Lives on the main loop.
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
