#pragma once

#include <memory>

#include "platform/Platform.h"

namespace brindlow {

// The check for a newer build on the maker's site and its menu item. Not built yet: nothing is
// checked and the item stays hidden. Lives on the main loop.
class UpdateCheck final {
public:
    void checkUpdate();
    void getUpdate();

    // ---- State ----
    // The "Update Brindlow…" menu item, hidden until a newer build is known.
    std::shared_ptr<MenuItemHandle> updateItem;
};

}  // namespace brindlow
