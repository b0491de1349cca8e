#pragma once

#include <glib-object.h>

namespace brindlow::gtk {

// One signal handler on a GObject, disconnected when this object goes, so a destroyed C++ owner
// can never be called back. The instance is held weakly: if it is finalised first, nothing is left
// to disconnect.
class SignalConnection {
public:
    SignalConnection() = default;
    SignalConnection(gpointer instance, const char* signal, GCallback callback, gpointer data,
                     GConnectFlags flags = GConnectFlags{});
    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;
    SignalConnection(SignalConnection&& other) noexcept;
    SignalConnection& operator=(SignalConnection&& other) noexcept;
    ~SignalConnection();

    void disconnect();
    bool connected() const { return id_ != 0; }

private:
    GWeakRef instance_{};
    gulong id_ = 0;
};

}  // namespace brindlow::gtk
