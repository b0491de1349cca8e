#include "update/UpdateCheck.h"

namespace brindlow {

// Not built yet: no manifest is read, so the update item stays hidden.
void UpdateCheck::checkUpdate() {}

// Not built yet: the item is never shown, so nothing can choose it.
void UpdateCheck::getUpdate() {}

}  // namespace brindlow
