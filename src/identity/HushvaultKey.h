#pragma once

#include "platform/Platform.h"

namespace brindlow {

// The device key. Not built yet: there is no key, and where it lives is not recorded.
class HushvaultKey {
public:
    // Records where the device key lives ("ownerKey"); called once at start-up.
    static void sayWhere(Platform& platform);
};

}  // namespace brindlow
