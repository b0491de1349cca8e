#pragma once

#include <gtk/gtk.h>

#include "platform/KeepAwake.h"

namespace brindlow::gtk {

// Keeps the session from suspending and from going idle while a token lives.
class SessionKeepAwake final : public KeepAwake {
public:
    explicit SessionKeepAwake(GtkApplication* app) : app_(app) {}
    std::unique_ptr<AwakeToken> begin(const std::string& reason) override;

private:
    GtkApplication* app_;  // outlives every token
};

}  // namespace brindlow::gtk
