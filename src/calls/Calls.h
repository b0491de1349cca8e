#pragma once

#include "base/Url.h"
#include "platform/Platform.h"

namespace brindlow {

// Call windows beside the main window. Not built yet: no call window ever opens. Lives on the main
// loop.
class Calls final {
public:
    void openCall(const Url& url);
    void closeCalls();
};

}  // namespace brindlow
