#pragma once

#include <string>

#include "platform/Once.h"
#include "platform/Window.h"

namespace brindlow {

// Asks the owner of the session to confirm it is them, with their login password, in a dialog of
// the shell on one of its windows. Main thread only.
class OwnerConfirmation {
public:
    virtual ~OwnerConfirmation() = default;
    // Shows `reason` over `window`; `done` runs on the main loop, exactly once, with true when the
    // owner confirmed and false when they cancelled (possible at any time), the check refused them
    // or took too long. The password never leaves the platform. Callers ask one at a time.
    virtual void confirm(Window& window, const std::string& reason, Once<void(bool confirmed)> done) = 0;
};

}  // namespace brindlow
