/*
 * Keeps a signal handler's id beside a weak reference to its instance. Connecting fills the pair,
 * and disconnecting, moving and destroying all work through it. An id of 0 means nothing is
 * connected, the state a moved-from object is left in.
 */
#include "platform/gtk/SignalConnection.h"

#include <utility>

#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

SignalConnection::SignalConnection(gpointer instance, const char* signal, GCallback callback, gpointer data,
                                   GConnectFlags flags) {
    g_weak_ref_init(&instance_, instance);
    id_ = g_signal_connect_data(instance, signal, callback, data, nullptr, flags);
}

SignalConnection::SignalConnection(SignalConnection&& other) noexcept {
    // A GWeakRef is known to GObject by its address and can't be copied bytewise, so the move
    // takes a strong reference and starts a new weak one.
    const auto instance = Ref<GObject>::adopt(static_cast<GObject*>(g_weak_ref_get(&other.instance_)));
    g_weak_ref_init(&instance_, instance.get());
    id_ = std::exchange(other.id_, 0);
    g_weak_ref_set(&other.instance_, nullptr);
}

SignalConnection& SignalConnection::operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
        // Without this, overwriting id_ would leave the old handler connected for good.
        disconnect();
        const auto instance = Ref<GObject>::adopt(static_cast<GObject*>(g_weak_ref_get(&other.instance_)));
        g_weak_ref_set(&instance_, instance.get());
        id_ = std::exchange(other.id_, 0);
        g_weak_ref_set(&other.instance_, nullptr);
    }
    return *this;
}

SignalConnection::~SignalConnection() {
    disconnect();
    g_weak_ref_clear(&instance_);
}

void SignalConnection::disconnect() {
    if (id_ == 0) return;
    if (const auto instance = Ref<GObject>::adopt(static_cast<GObject*>(g_weak_ref_get(&instance_))))
        g_signal_handler_disconnect(instance.get(), id_);
    id_ = 0;
    g_weak_ref_set(&instance_, nullptr);
}

}  // namespace brindlow::gtk
