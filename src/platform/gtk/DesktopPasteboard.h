#pragma once

#include "platform/Pasteboard.h"

namespace brindlow::gtk {

// The display's clipboard.
class DesktopPasteboard final : public Pasteboard {
public:
    void setString(const std::string& text) override;
};

}  // namespace brindlow::gtk
