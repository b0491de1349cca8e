/*
 * Checks how an engine load error becomes a NavigationError: which errors count as a cancel, and
 * what code and domain the result carries. Each case builds a real GError and passes it on
 * together with the flag that says whether the load was stopped at its time-out. No web view is
 * needed.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <webkit/webkit.h>

#include <vector>

#include "platform/gtk/EngineLoadError.h"
#include "platform/gtk/Owned.h"

namespace brindlow::gtk {
namespace {

TEST(EngineLoadError, TheEnginesOwnStopsAreCancelsAndEverythingElseFails) {
    struct Case {
        const char* name;
        GQuark domain;
        int code;
        bool timedOut;
        bool cancelled;
    };
    // An error code means something only within its domain. The two "of another domain" cases
    // reuse a cancelling code under a foreign domain and must count as failures.
    const std::vector<Case> cases{
        {"cancelled by the user or a new load", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, false, true},
        {"interrupted by a policy answer", WEBKIT_POLICY_ERROR,
         WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, false, true},
        {"media document hands its load to the player", WEBKIT_MEDIA_ERROR, WEBKIT_MEDIA_ERROR_WILL_HANDLE_LOAD, false,
         true},
        {"connection refused", G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, false, false},
        {"transport failure", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, false, false},
        {"a type the engine cannot show", WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, false, false},
        {"the cancel code of another domain", G_IO_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, false, false},
        {"the media code of another domain", WEBKIT_POLICY_ERROR, WEBKIT_MEDIA_ERROR_WILL_HANDLE_LOAD, false, false},
        {"stopped at the time-out", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, true, false},
    };
    for (const Case& c : cases) {
        const GErrorPtr error(g_error_new_literal(c.domain, c.code, "load failed"));
        const NavigationError mapped = navigationError(error.get(), c.timedOut);
        EXPECT_EQ(mapped.cancelled, c.cancelled) << c.name;
        // The engine reports such a stop as an ordinary cancel. The flag outranks that: the result
        // is a failure with GIO's time-out code and domain in place of the engine's.
        if (c.timedOut) {
            EXPECT_EQ(mapped.code, G_IO_ERROR_TIMED_OUT) << c.name;
            EXPECT_EQ(mapped.domain, g_quark_to_string(G_IO_ERROR)) << c.name;
        } else {
            EXPECT_EQ(mapped.code, c.code) << c.name;
            // The domain is compared by its name, because a quark's number is handed out at run
            // time.
            EXPECT_EQ(mapped.domain, g_quark_to_string(c.domain)) << c.name;
        }
    }
}

}  // namespace
}  // namespace brindlow::gtk
