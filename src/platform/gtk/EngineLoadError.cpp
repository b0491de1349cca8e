/*
 * Turns an engine load error into the core's NavigationError.
 */
#include "platform/gtk/EngineLoadError.h"

#include <gio/gio.h>
#include <webkit/webkit.h>

namespace brindlow::gtk {

NavigationError navigationError(const GError* error, bool timedOut) {
    // Tested first, because stopping the load at its time-out makes the engine report a cancel.
    if (timedOut) return NavigationError{false, G_IO_ERROR_TIMED_OUT, g_quark_to_string(G_IO_ERROR)};
    NavigationError failure;
    if (!error) return failure;
    failure.code = error->code;
    failure.domain = g_quark_to_string(error->domain);
    // Error codes are unique only within their domain, so each test compares both.
    failure.cancelled =
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
        g_error_matches(error, WEBKIT_MEDIA_ERROR, WEBKIT_MEDIA_ERROR_WILL_HANDLE_LOAD);
    return failure;
}

}  // namespace brindlow::gtk
