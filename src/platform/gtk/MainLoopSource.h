#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

// Sole owner of one GLib main-loop source (an idle or a time-out): starting another replaces it,
// and the owner's end removes it. It holds the source itself, not its id, so a source that ended on
// its own (a one-shot that fired) is never removed twice, and a stale id can never remove a
// source GLib has since handed to someone else. Main loop only.
class MainLoopSource {
public:
    enum class Repeat : bool { once, always };

    MainLoopSource() = default;
    MainLoopSource(const MainLoopSource&) = delete;
    MainLoopSource& operator=(const MainLoopSource&) = delete;
    ~MainLoopSource() { stop(); }

    // Runs `action` when the loop has nothing more urgent to do.
    void idle(std::function<void()> action, int priority = G_PRIORITY_DEFAULT);
    // Runs `action` after `delay`, and every `delay` after that with Repeat::always.
    void after(std::chrono::milliseconds delay, std::function<void()> action, Repeat repeat = Repeat::once);
    // The same in whole seconds, on GLib's second-granular clock, which wakes together with the rest
    // of the system instead of on its own.
    void afterWholeSeconds(std::chrono::seconds delay, std::function<void()> action, Repeat repeat = Repeat::once);

    // Removes the source; nothing more runs. Harmless when none is held or it has ended.
    void stop();
    // True while the action is still to run: false once a one-shot has begun to run, or after stop().
    bool pending() const;

private:
    void start(GSource* made, int priority, Repeat repeat, std::function<void()> action);

    Ref<GSource> source_;
};

}  // namespace brindlow::gtk
