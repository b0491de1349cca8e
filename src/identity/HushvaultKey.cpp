#include "identity/HushvaultKey.h"

namespace brindlow {

// Not built yet: nothing is recorded in "ownerKey".
void HushvaultKey::sayWhere(Platform&) {}

}  // namespace brindlow
