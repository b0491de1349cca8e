#pragma once

#include <glib.h>

#include "platform/NavigationDelegate.h"

namespace brindlow::gtk {

// The core's view of a load the engine reports as failed. The engine stops a load on purpose in
// three ways that are no failure to reach the server: a cancel (the user, or a new load), a policy
// answer (ignore or download), and a media document handing its load over to the media player
// (a video opened in the view). All three are `cancelled`. `timedOut`: the adapter stopped the load
// at its time-out, which is a failure whatever the engine says about the stop.
NavigationError navigationError(const GError* error, bool timedOut);

}  // namespace brindlow::gtk
