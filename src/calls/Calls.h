#pragma once

#include "base/Url.h"
#include "platform/Platform.h"

namespace brindlow {

// Call windows beside the main window: opening one per call page, raising one already open, and
// closing them all when the user signs in or out. Lives on the main loop.
class Calls final {
public:
    void openCall(const Url& url);
    void closeCalls();
};

}  // namespace brindlow
