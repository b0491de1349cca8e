#include "platform/gtk/MainLoopSource.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace brindlow::gtk {

namespace {

// What a source carries. GLib keeps it alive for the whole of a dispatch, even when the action
// removes its own source or drops its owner.
struct Action {
    std::function<void()> run;
    MainLoopSource::Repeat repeat = MainLoopSource::Repeat::once;
};

gboolean fire(gpointer data) {
    const auto& action = *static_cast<const Action*>(data);
    if (action.repeat == MainLoopSource::Repeat::always) {
        action.run();
        return G_SOURCE_CONTINUE;
    }
    // A one-shot ends before its action runs, so the action may start the next one and its owner
    // sees nothing pending.
    g_source_destroy(g_main_current_source());
    action.run();
    return G_SOURCE_REMOVE;
}

void forget(gpointer data) {
    std::unique_ptr<Action> owned(static_cast<Action*>(data));
}

}  // namespace

void MainLoopSource::idle(std::function<void()> action, int priority) {
    start(g_idle_source_new(), priority, Repeat::once, std::move(action));
}

void MainLoopSource::after(std::chrono::milliseconds delay, std::function<void()> action, Repeat repeat) {
    const auto interval = static_cast<guint>(std::max<std::chrono::milliseconds::rep>(0, delay.count()));
    start(g_timeout_source_new(interval), G_PRIORITY_DEFAULT, repeat, std::move(action));
}

void MainLoopSource::afterWholeSeconds(std::chrono::seconds delay, std::function<void()> action, Repeat repeat) {
    const auto interval = static_cast<guint>(std::max<std::chrono::seconds::rep>(0, delay.count()));
    start(g_timeout_source_new_seconds(interval), G_PRIORITY_DEFAULT, repeat, std::move(action));
}

void MainLoopSource::start(GSource* made, int priority, Repeat repeat, std::function<void()> action) {
    stop();
    auto source = Ref<GSource>::adopt(made);
    g_source_set_priority(source.get(), priority);
    g_source_set_callback(source.get(), fire, std::make_unique<Action>(Action{std::move(action), repeat}).release(),
                          forget);
    g_source_attach(source.get(), nullptr);
    source_ = std::move(source);
}

void MainLoopSource::stop() {
    // Destroying a source that has already ended does nothing.
    if (source_) g_source_destroy(source_.get());
    source_.reset();
}

bool MainLoopSource::pending() const {
    return source_ && !g_source_is_destroyed(source_.get());
}

}  // namespace brindlow::gtk
