#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

// The count on the launcher icon, told to docks with the LauncherEntry protocol (the
// "com.canonical.Unity.LauncherEntry" `Update` signal). A signal only when the count changes: the
// poll hands over the same count after every reply, and each signal wakes the bus thread. A dock
// that starts later, or restarts, takes the protocol's bus name "com.canonical.Unity"; then the
// current count goes out again, so it learns it without waiting for a change.
class LauncherEntryBadge {
public:
    // `appUri`: "application://<desktop file id>", what docks match the icon by.
    LauncherEntryBadge(GDBusConnection* bus, std::string appUri);
    LauncherEntryBadge(const LauncherEntryBadge&) = delete;
    LauncherEntryBadge& operator=(const LauncherEntryBadge&) = delete;
    ~LauncherEntryBadge();

    // The first count always goes out, 0 too: a badge a previous run left on the dock is cleared.
    void setCount(std::int64_t count);

private:
    static void onDockAppeared(GDBusConnection* bus, const gchar* name, const gchar* owner, gpointer self);
    void send();

    Ref<GDBusConnection> bus_;
    std::string appUri_;
    std::optional<std::int64_t> count_;
    guint dockWatch_ = 0;
};

}  // namespace brindlow::gtk
