#include "identity/HushvaultKey.h"

namespace brindlow {

void HushvaultKey::sayWhere(Platform&) {}

}  // namespace brindlow
