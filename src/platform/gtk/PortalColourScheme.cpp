/*
 * Carries the desktop's light or dark setting over into GTK's dark-theme property. The constructor
 * saves GTK's own preference, subscribes to changes and then asks for the current value. Signal
 * and reply both end in the same function, which unwraps the value and sets the property. Both
 * callbacks work on the shared state, so the destructor has to stop them.
 */
#include "platform/gtk/PortalColourScheme.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>

namespace brindlow::gtk {

namespace {

constexpr const char* portalName = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* appearance = "org.freedesktop.appearance";
constexpr const char* colourScheme = "color-scheme";
constexpr const char* preferDark = "gtk-application-prefer-dark-theme";

// The portal boxes a value in one variant or, from Read, in two.
Ref<GVariant> unboxed(GVariant* value) {
    // Read's reply holds a child like <<uint32 1>>: two turns of the loop leave uint32 1. An
    // unboxed value passes straight through, and null stays null.
    auto inner = Ref<GVariant>::retain(value);
    while (inner && g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_VARIANT))
        inner = Ref<GVariant>::adopt(g_variant_get_variant(inner.get()));
    return inner;
}

// What the portal's value asks of GTK's dark preference: 1 dark, 2 light, anything else no preference.
std::optional<bool> prefersDark(std::uint32_t scheme) {
    if (scheme == 1) return true;
    if (scheme == 2) return false;
    return std::nullopt;
}

}  // namespace

struct PortalColourScheme::State {
    Ref<GDBusConnection> bus;
    Ref<GCancellable> cancellable;
    guint subscription = 0;
    bool gtkPrefersDark = false;  // GTK's own preference before the portal had a say
};

PortalColourScheme::PortalColourScheme(GDBusConnection* bus) : state_(std::make_shared<State>()) {
    GtkSettings* settings = gtk_settings_get_default();
    // Leaves the cancellable null and the subscription 0, which the destructor checks for.
    if (!bus || !settings) return;
    state_->bus = Ref<GDBusConnection>::retain(bus);
    state_->cancellable = Ref<GCancellable>::adopt(g_cancellable_new());
    gboolean dark = FALSE;
    // Has to be read before any portal value is applied, since applying one overwrites this same
    // property.
    g_object_get(settings, preferDark, &dark, nullptr);
    state_->gtkPrefersDark = dark != FALSE;

    // Subscribing before the read means a change between the two is not missed. The match covers
    // the whole appearance namespace, so the callback still compares the key.
    state_->subscription = g_dbus_connection_signal_subscribe(
        bus, portalName, settingsInterface, "SettingChanged", portalPath, appearance, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters, gpointer data) {
            if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
            const char* key = nullptr;
            GVariant* value = nullptr;
            // `key` points into `parameters`, while `value` is a new reference that has to be
            // released.
            g_variant_get(parameters, "(&s&sv)", nullptr, &key, &value);
            const auto owned = Ref<GVariant>::adopt(value);
            if (g_strcmp0(key, colourScheme) == 0) apply(*static_cast<State*>(data), owned.get());
        },
        state_.get(), nullptr);

    g_dbus_connection_call(
        bus, portalName, portalPath, settingsInterface, "Read", g_variant_new("(ss)", appearance, colourScheme),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, state_->cancellable.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Runs once even when the call is cancelled, so the heap-held weak pointer is freed on
            // each path. The lock fails if the owner has gone meanwhile.
            std::unique_ptr<std::weak_ptr<State>> weak(static_cast<std::weak_ptr<State>*>(data));
            auto reply = Ref<GVariant>::adopt(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
            auto state = weak->lock();
            if (!state || !reply) return;
            const auto value = Ref<GVariant>::adopt(g_variant_get_child_value(reply.get(), 0));
            apply(*state, value.get());
        },
        std::make_unique<std::weak_ptr<State>>(state_).release());
}

PortalColourScheme::~PortalColourScheme() {
    if (state_->cancellable) g_cancellable_cancel(state_->cancellable.get());
    // The signal callback holds a bare State pointer, so it must be disconnected before `state_`
    // is released.
    if (state_->subscription != 0) g_dbus_connection_signal_unsubscribe(state_->bus.get(), state_->subscription);
}

void PortalColourScheme::apply(State& state, GVariant* value) {
    const auto scheme = unboxed(value);
    if (!scheme || !g_variant_is_of_type(scheme.get(), G_VARIANT_TYPE_UINT32)) return;
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return;
    // If GTK began dark, a 2 turns the property off and a later 0 turns it back on.
    const bool dark = prefersDark(g_variant_get_uint32(scheme.get())).value_or(state.gtkPrefersDark);
    g_object_set(settings, preferDark, dark ? TRUE : FALSE, nullptr);
}

}  // namespace brindlow::gtk
