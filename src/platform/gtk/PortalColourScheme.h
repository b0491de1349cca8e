#pragma once

#include <gio/gio.h>

#include <memory>

#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

// The desktop's light or dark preference, from the settings portal ("color-scheme" of
// org.freedesktop.appearance), read at start and followed as it changes. It becomes GTK's dark
// style preference, which the windows and dialogs draw with and the engine gives the pages as
// prefers-color-scheme. Without a portal nothing changes.
class PortalColourScheme {
public:
    explicit PortalColourScheme(GDBusConnection* bus);
    PortalColourScheme(const PortalColourScheme&) = delete;
    PortalColourScheme& operator=(const PortalColourScheme&) = delete;
    ~PortalColourScheme();

private:
    struct State;
    static void apply(State& state, GVariant* value);

    std::shared_ptr<State> state_;
};

}  // namespace brindlow::gtk
