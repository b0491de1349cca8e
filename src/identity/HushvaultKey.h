#pragma once

#include "platform/Platform.h"

namespace brindlow {

// The device key. Keeps no state in memory: every call goes to the keystore.
class HushvaultKey {
public:
    // Records where the device key lives ("ownerKey"); called once at start-up.
    static void sayWhere(Platform& platform);
};

}  // namespace brindlow
