/*
 * Sends the unread count to docks as a D-Bus signal. setCount stores a changed count and sends it;
 * the name watch calls send again whenever a dock appears, with the count stored last.
 */
#include "platform/gtk/LauncherEntryBadge.h"

#include <utility>

namespace brindlow::gtk {

namespace {
constexpr const char* dockName = "com.canonical.Unity";
constexpr const char* entryPath = "/com/canonical/unity/launcherentry/brindlow";
}  // namespace

LauncherEntryBadge::LauncherEntryBadge(GDBusConnection* bus, std::string appUri)
    : bus_(Ref<GDBusConnection>::retain(bus)), appUri_(std::move(appUri)) {
    // Also reports a dock already on the bus, and a new owner of the name after a restart.
    dockWatch_ = g_bus_watch_name_on_connection(bus_.get(), dockName, G_BUS_NAME_WATCHER_FLAGS_NONE, onDockAppeared,
                                                nullptr, this, nullptr);
}

LauncherEntryBadge::~LauncherEntryBadge() {
    // The watch holds a bare pointer to this object, so it must end with it.
    if (dockWatch_ != 0) g_bus_unwatch_name(dockWatch_);
}

void LauncherEntryBadge::setCount(std::int64_t count) {
    // An empty count_ equals no number, which is how a first 0 gets through.
    if (count_ == count) return;
    count_ = count;
    send();
}

void LauncherEntryBadge::onDockAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
    static_cast<LauncherEntryBadge*>(self)->send();
}

void LauncherEntryBadge::send() {
    // A dock can appear before the first setCount; there is nothing to tell it yet.
    if (!count_) return;
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(*count_));
    // A count of 3 shows the badge; 0 is sent with "count-visible" false, which hides it.
    g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(*count_ > 0));
    g_dbus_connection_emit_signal(bus_.get(), nullptr, entryPath, "com.canonical.Unity.LauncherEntry", "Update",
                                  g_variant_new("(sa{sv})", appUri_.c_str(), &properties), nullptr);
}

}  // namespace brindlow::gtk
