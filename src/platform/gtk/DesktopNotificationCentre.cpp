/*
 * Posts notifications over D-Bus and routes the user's clicks on them back to the delegate. `add`
 * settles how a request may be presented, `withBodyMarkup` holds it until the server's
 * capabilities are known, and `notify` sends it and records the id the server gives, by which
 * `onSignal` later finds the user info of a clicked notification. Bus callbacks work on a shared
 * `State`: replies hold it weakly, signal handlers by raw pointer until the destructor
 * unsubscribes. `add` and `getSettings` subscribe before they ask the server anything.
 */
#include "platform/gtk/DesktopNotificationCentre.h"

#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>
#include <memory>
#include <optional>

#include "platform/gtk/BannerPolicy.h"
#include "platform/gtk/DesktopApplication.h"
#include "platform/gtk/NotifyCall.h"
#include "platform/gtk/Ref.h"
#include "platform/gtk/ShownNotifications.h"

namespace brindlow::gtk {

namespace {

constexpr const char* serverName = "org.freedesktop.Notifications";
constexpr const char* serverPath = "/org/freedesktop/Notifications";

// The result is a floating reference, which the D-Bus call it is passed to takes over. Both
// builders are given their full array type, so a call without actions or hints still yields valid
// empty arrays.
GVariant* notifyArguments(const NotifyCall& call) {
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    for (const std::string& action : call.actions) g_variant_builder_add(&actions, "s", action.c_str());
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    for (const auto& [name, value] : call.hints) {
        // A value that is not a bool is read as a string; `std::get` throws if it is neither.
        GVariant* v = std::holds_alternative<bool>(value) ? g_variant_new_boolean(std::get<bool>(value))
                                                         : g_variant_new_string(std::get<std::string>(value).c_str());
        g_variant_builder_add(&hints, "{sv}", name.c_str(), v);
    }
    // Passing the builders to `g_variant_new` also ends and clears them. The format must match the
    // argument order exactly, as nothing checks these varargs at compile time.
    return g_variant_new("(susssasa{sv}i)", call.appName.c_str(), call.replacesId, call.appIcon.c_str(),
                         call.summary.c_str(), call.body.c_str(), &actions, &hints, call.expireTimeout);
}

// GNOME keeps per-application notification switches in a relocatable schema; other desktops have
// none, and looking the schema up (instead of naming it to GSettings) keeps its absence harmless.
std::optional<DesktopPolicy> desktopPolicy(const std::string& appId) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return std::nullopt;
    const auto schema =
        Ref<GSettingsSchema>::adopt(g_settings_schema_source_lookup(source, "org.gnome.desktop.notifications.application", TRUE));
    // GSettings aborts the process when asked for a key its schema lacks, so both keys are checked
    // before either is read.
    if (!schema || !g_settings_schema_has_key(schema.get(), "enable") ||
        !g_settings_schema_has_key(schema.get(), "show-banners"))
        return std::nullopt;
    // A relocatable schema has no path of its own; the one made from the application id picks this
    // application's switches.
    const auto settings =
        Ref<GSettings>::adopt(g_settings_new_full(schema.get(), nullptr, desktopPolicyPath(appId).c_str()));
    return DesktopPolicy{g_settings_get_boolean(settings.get(), "enable") != FALSE,
                         g_settings_get_boolean(settings.get(), "show-banners") != FALSE};
}

// Whether a GetCapabilities reply lists `capability`.
bool lists(GVariant* reply, const char* capability) {
    GVariantIter* names = nullptr;
    // `as` in a get format allocates the iterator, hence the free below. The names are borrowed
    // from `reply`, which must outlive the loop.
    g_variant_get(reply, "(as)", &names);
    bool found = false;
    const char* name = nullptr;
    while (g_variant_iter_loop(names, "&s", &name))
        if (std::strcmp(name, capability) == 0) found = true;
    g_variant_iter_free(names);
    return found;
}

// `State` has a field of the same name; unqualified, in the reply callbacks, the name means this
// capability string.
constexpr const char* bodyMarkup = "body-markup";

// Far more than a notification server keeps listed for one application; only these can be clicked.
constexpr std::size_t shownKept = 500;

}  // namespace

// Kept apart from the centre so that a reply arriving after the centre is gone finds its weak
// pointer expired instead of a dangling `this`.
struct DesktopNotificationCentre::State {
    DesktopNotificationCentre* owner = nullptr;
    Ref<GDBusConnection> bus;
    guint subscription = 0;
    ShownNotifications shown{shownKept};
    // Whether the server reads bodies as markup: asked once per server, forgotten when it changes.
    guint serverWatch = 0;
    // Empty means not known: not asked yet, the asking failed, or the server changed. False is a
    // real answer and is not asked again.
    std::optional<bool> bodyMarkup;
    bool askingCapabilities = false;
    std::vector<std::function<void(bool)>> markupWaiters;
    // The token the server sends just before the action of the notification the user acted on.
    std::optional<std::pair<std::uint32_t, std::string>> activation;
};

DesktopNotificationCentre::DesktopNotificationCentre(MainQueue& mainQueue, DesktopApplication& app, std::string appId)
    : mainQueue_(mainQueue), app_(app), appId_(std::move(appId)), state_(std::make_shared<State>()) {
    state_->owner = this;
}

// Unsubscribing has to come before the state is released, because both signal handlers were given
// its raw pointer.
DesktopNotificationCentre::~DesktopNotificationCentre() {
    if (state_->subscription != 0) g_dbus_connection_signal_unsubscribe(state_->bus.get(), state_->subscription);
    if (state_->serverWatch != 0) g_dbus_connection_signal_unsubscribe(state_->bus.get(), state_->serverWatch);
    state_->owner = nullptr;
}

// Null until the application is registered, or when it has no session bus. The pointer is
// borrowed; `subscribe` takes its own reference.
GDBusConnection* DesktopNotificationCentre::bus() const {
    GApplication* app = g_application_get_default();
    return app ? g_application_get_dbus_connection(app) : nullptr;
}

void DesktopNotificationCentre::subscribe() {
    // Without a connection the id stays 0, so the next `add` or `getSettings` tries again; once
    // subscribed, further calls do nothing.
    if (state_->subscription != 0) return;
    GDBusConnection* connection = bus();
    if (!connection) return;
    // The destructor unsubscribes on this very connection, whatever `bus()` answers by then.
    state_->bus = Ref<GDBusConnection>::retain(connection);
    // The well-known name as sender: GDBus accepts the signal only from that name's current owner.
    state_->subscription = g_dbus_connection_signal_subscribe(connection, serverName, serverName, nullptr, serverPath,
                                                              nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onSignal,
                                                              state_.get(), nullptr);
    // Another server may read bodies otherwise.
    state_->serverWatch = g_dbus_connection_signal_subscribe(
        connection, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
        serverName, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*, gpointer data) {
            static_cast<State*>(data)->bodyMarkup.reset();
        },
        state_.get(), nullptr);
}

// The user is not prompted and the options are not looked at: the answer is true for the
// `authorized` status and false for every other.
void DesktopNotificationCentre::requestAuthorization(std::uint32_t, Once<void(bool granted)> done) {
    getSettings([done = std::move(done)](NotificationSettings settings) mutable {
        done(settings.authorizationStatus == AuthorizationStatus::authorized);
    });
}

void DesktopNotificationCentre::getSettings(Once<void(NotificationSettings)> done) {
    subscribe();
    const std::optional<DesktopPolicy> policy = desktopPolicy(appId_);
    GDBusConnection* connection = bus();
    if (!connection) {
        // Posted rather than called, so `done` does not run inside the caller's own call here
        // either. No bus is passed on as `nullopt`, distinct from the false of a server that did
        // not answer.
        mainQueue_.post([done = std::move(done), policy]() mutable { done(bannerSettings(policy, std::nullopt)); });
        return;
    }
    // The C callback gets a single pointer, so everything it needs travels in this struct:
    // released to GDBus below and owned again by the callback, which runs once on success, error
    // or timeout.
    struct Call {
        std::weak_ptr<State> state;
        std::optional<DesktopPolicy> policy;
        Once<void(NotificationSettings)> done;
    };
    // A server that answers GetCapabilities is one that shows what is posted.
    g_dbus_connection_call(
        connection, serverName, serverPath, serverName, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            auto reply = Ref<GVariant>::adopt(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
            // The reply also fills the markup cache, which can spare the next `add` its own
            // question. If the centre is gone just this is skipped; `done` is still answered.
            if (auto state = call->state.lock(); state && reply) state->bodyMarkup = lists(reply.get(), bodyMarkup);
            call->done(bannerSettings(call->policy, static_cast<bool>(reply)));
        },
        std::make_unique<Call>(Call{state_, policy, std::move(done)}).release());
}

void DesktopNotificationCentre::withBodyMarkup(std::function<void(bool)> then) {
    // A known answer is not enough while others wait. If `getSettings` fills the cache while two
    // notifications are queued, a third joins them instead of overtaking.
    if (state_->bodyMarkup && state_->markupWaiters.empty()) {
        then(*state_->bodyMarkup);
        return;
    }
    state_->markupWaiters.push_back(std::move(then));
    // One question serves all waiters. The caller must have made sure there is a bus, as `add`
    // does.
    if (state_->askingCapabilities) return;
    state_->askingCapabilities = true;
    // Notifications posted meanwhile wait, and go out in order once the server has said.
    g_dbus_connection_call(
        bus(), serverName, serverPath, serverName, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::weak_ptr<State>> weak(static_cast<std::weak_ptr<State>*>(data));
            auto reply = Ref<GVariant>::adopt(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
            auto state = weak->lock();
            if (!state) return;
            state->askingCapabilities = false;
            // On an error or after five seconds the waiters go ahead with false, but the cache
            // stays empty, so a later notification asks again.
            const bool markup = reply && lists(reply.get(), bodyMarkup);
            if (reply) state->bodyMarkup = markup;
            // Emptied before the loop, since a waiter that calls `withBodyMarkup` again would
            // otherwise change the vector being walked.
            auto waiters = std::exchange(state->markupWaiters, {});
            for (auto& waiter : waiters) waiter(markup);
        },
        std::make_unique<std::weak_ptr<State>>(state_).release());
}

void DesktopNotificationCentre::add(const NotificationRequest& request, Once<void(bool added)> done) {
    subscribe();
    std::uint32_t presentation = Presentation::banner | Presentation::list | Presentation::sound;
    // In front, the delegate decides; with no delegate left the presentation is 0 and nothing is
    // shown. In the background everything is allowed.
    if (app_.isActive()) {
        auto delegate = delegate_.lock();
        presentation = delegate ? delegate->willPresent(request) : 0;
    }
    GDBusConnection* connection = bus();
    // Sound alone is not enough to send: an answer of just `sound` leaves 0 here and counts as
    // taken.
    if (!connection || (presentation & (Presentation::banner | Presentation::list)) == 0) {
        // Suppressed while the application is in front: the request is taken, just not shown.
        const bool taken = connection != nullptr;
        mainQueue_.post([done = std::move(done), taken]() mutable { done(taken); });
        return;
    }
    // `std::function` needs a callable it can copy, so `done`, which is handed on by move, sits
    // behind a shared pointer. The request is captured by copy because the caller's may be gone
    // when the reply comes.
    auto owed = std::make_shared<Once<void(bool)>>(std::move(done));
    withBodyMarkup([this, request, presentation, owed](bool markup) { notify(request, presentation, markup, std::move(*owed)); });
}

void DesktopNotificationCentre::notify(const NotificationRequest& request, std::uint32_t presentation, bool markup,
                                       Once<void(bool)> done) {
    // An id of 0 asks the server for a new notification. If this identifier is already listed
    // under id 12, 12 is sent and that one is replaced.
    const std::uint32_t replaces = state_->shown.serverId(request.identifier).value_or(0);

    struct Call {
        std::weak_ptr<State> state;
        std::string identifier;
        UserInfo userInfo;
        Once<void(bool)> done;
    };
    auto call = std::make_unique<Call>(Call{state_, request.identifier, request.userInfo, std::move(done)});
    g_dbus_connection_call(
        bus(), serverName, serverPath, serverName, "Notify",
        notifyArguments(notifyCall(request, appId_, replaces, presentation, markup)), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call> c(static_cast<Call*>(data));
            auto reply = Ref<GVariant>::adopt(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
            auto state = c->state.lock();
            // With the state gone there is nowhere to record the id, so this too is answered with
            // false.
            if (!reply || !state) {
                c->done(false);
                return;
            }
            std::uint32_t id = 0;
            g_variant_get(reply.get(), "(u)", &id);
            state->shown.shown(id, c->identifier, std::move(c->userInfo));
            c->done(true);
        },
        call.release());
}

// The subscription names no member, so every signal of the server's interface arrives here,
// including those about other applications' notifications. Each branch checks the parameter type
// first, because `g_variant_get` requires a matching format.
void DesktopNotificationCentre::onSignal(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                                    GVariant* parameters, gpointer data) {
    auto* state = static_cast<State*>(data);
    if (std::strcmp(signal, "ActivationToken") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        std::uint32_t id = 0;
        const char* token = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &token);
        // Ids not in our list are ignored. `emplace` replaces an earlier token and copies the
        // text, which is borrowed from `parameters`.
        if (state->shown.has(id)) state->activation.emplace(id, token);
        return;
    }
    if (std::strcmp(signal, "ActionInvoked") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        std::uint32_t id = 0;
        const char* action = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &action);
        // Taken before the checks, so a token serves one action at most: one kept for id 7 is
        // dropped, unused, when an action on id 9 comes first.
        auto activation = std::exchange(state->activation, std::nullopt);
        const std::optional<UserInfo> userInfo = state->shown.userInfo(id);
        if (!userInfo || !state->owner) return;
        if (std::strcmp(action, "default") != 0 && std::strcmp(action, "Open") != 0) return;
        // The window the click brings forward may come to the front with it (Wayland asks for one).
        if (activation && activation->first == id) state->owner->app_.useActivationToken(activation->second);
        // The token has to be set before this call, in which the delegate may bring a window
        // forward, since it soon lapses.
        if (auto delegate = state->owner->delegate_.lock()) delegate->didReceive(*userInfo, [] {});
        return;
    }
    if (std::strcmp(signal, "NotificationClosed") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        std::uint32_t id = 0;
        std::uint32_t reason = 0;
        g_variant_get(parameters, "(uu)", &id, &reason);
        state->shown.closed(id);
    }
}

namespace {
constexpr const char* settingsProgram = "/usr/bin/gnome-control-center";
}  // namespace

bool DesktopNotificationCentre::hasSettingsPanel() const { return g_file_test(settingsProgram, G_FILE_TEST_IS_EXECUTABLE); }

void DesktopNotificationCentre::openSettingsPanel() {
    if (!hasSettingsPanel()) return;
    const char* argv[] = {settingsProgram, "notifications", nullptr};
    // The array ends in null as GLib requires, and the cast just fits its signature. Without a
    // flag to leave the child alone, GLib reaps it; a failed start is not reported.
    g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace brindlow::gtk
