#include "platform/gtk/SignalConnection.h"

#include <utility>

namespace brindlow::gtk {

SignalConnection::SignalConnection(gpointer instance, const char* signal, GCallback callback, gpointer data,
                                   GConnectFlags flags) {
    g_weak_ref_init(&instance_, instance);
    id_ = g_signal_connect_data(instance, signal, callback, data, nullptr, flags);
}

SignalConnection::SignalConnection(SignalConnection&& other) noexcept {
    gpointer instance = g_weak_ref_get(&other.instance_);
    g_weak_ref_init(&instance_, instance);
    if (instance) g_object_unref(instance);
    id_ = std::exchange(other.id_, 0);
    g_weak_ref_set(&other.instance_, nullptr);
}

SignalConnection& SignalConnection::operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
        disconnect();
        gpointer instance = g_weak_ref_get(&other.instance_);
        g_weak_ref_set(&instance_, instance);
        if (instance) g_object_unref(instance);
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
    if (gpointer instance = g_weak_ref_get(&instance_)) {
        g_signal_handler_disconnect(instance, id_);
        g_object_unref(instance);
    }
    id_ = 0;
    g_weak_ref_set(&instance_, nullptr);
}

}  // namespace brindlow::gtk
