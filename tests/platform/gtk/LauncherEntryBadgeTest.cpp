/*
 * Runs a badge against a private session bus and records what a second connection, acting as the
 * dock, hears. The badge sends on app_, the bus carries the signal to dock_, and onSignal appends
 * it to badges_ while the default main context turns. Tests therefore read the result through
 * heard or heardAfterWaiting, which turn that context, and not from badges_ directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "UnderCi.h"
#include "platform/gtk/LauncherEntryBadge.h"
#include "platform/gtk/Owned.h"
#include "platform/gtk/Ref.h"

namespace brindlow::gtk {
namespace {

// Given to each badge and compared with the address in every Update the dock hears.
constexpr const char* appUri = "application://com.example.Brindlow.desktop";

// What one Update said; the defaulted comparison lets a test compare whole lists of them.
struct Badge {
    std::int64_t count;
    bool visible;
    bool operator==(const Badge&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints {4, true} as
// "4 shown" and not as raw bytes.
void PrintTo(const Badge& badge, std::ostream* out) { *out << badge.count << (badge.visible ? " shown" : " hidden"); }

// Turns the default main context until `done` holds, or fails after five seconds.
template <typename Done>
bool runUntil(Done done) {
    // The loop below polls without blocking and sleeps a millisecond between turns. A blocking
    // iteration could wait forever for an event that never comes, and the deadline would not be
    // looked at.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

// A session bus of its own (dbus-daemon), the app's connection to it and a dock's: the dock hears
// every Update and may take the protocol's name, as docks do.
class LauncherEntryBadgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A missing daemon fails the test under CI and skips it elsewhere. Both macros return from
        // SetUp, but TearDown still runs, which is why it checks each member before using it.
        if (!takeString(g_find_program_in_path("dbus-daemon")).empty()) {
            bus_ = Ref<GTestDBus>::adopt(g_test_dbus_new(G_TEST_DBUS_NONE));
            g_test_dbus_up(bus_.get());
        } else if (test::underCi()) {
            FAIL() << "dbus-daemon is missing (scripts/install-deps.sh --tests)";
        } else {
            GTEST_SKIP() << "no dbus-daemon";
        }
        app_ = connect();
        dock_ = connect();
        // The null filters let through every signal this connection receives, markers as well as
        // Updates, and onSignal tells them apart.
        g_dbus_connection_signal_subscribe(dock_.get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, onSignal, this, nullptr);
    }

    void TearDown() override {
        // The badge goes first because it was handed the raw app_ connection. The connections are
        // then closed and released before the daemon they talk to is stopped.
        badge_.reset();
        if (app_) g_dbus_connection_close_sync(app_.get(), nullptr, nullptr);
        if (dock_) g_dbus_connection_close_sync(dock_.get(), nullptr, nullptr);
        app_ = {};
        dock_ = {};
        if (bus_) g_test_dbus_down(bus_.get());
    }

    // Opens a new connection on each call, where GLib's shared bus connection would make app and
    // dock the same peer. The message bus flag makes it register with the daemon and get a unique
    // name.
    Ref<GDBusConnection> connect() {
        GError* error = nullptr;
        auto connection = Ref<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
            g_test_dbus_get_bus_address(bus_.get()),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error));
        EXPECT_TRUE(connection) << (error ? error->message : "");
        if (error) g_error_free(error);
        return connection;
    }

    // Creates the badge on first use, so the first call after startOver gets one that has sent
    // nothing yet.
    LauncherEntryBadge& badge() {
        if (!badge_) badge_ = std::make_unique<LauncherEntryBadge>(app_.get(), appUri);
        return *badge_;
    }

    // A new badge, as at the app's start; the dock forgets what it heard.
    void startOver() {
        badge_.reset();
        badges_.clear();
    }

    // Every Update the dock heard up to now: a marker sent after them on the app's connection
    // arrives after them, as the bus keeps one sender's messages in order.
    std::vector<Badge> heard() {
        // Each call takes a new number, so a marker from an earlier call cannot end this wait.
        // Updates that arrive before the marker are recorded during the same wait.
        const int marker = ++markersSent_;
        g_dbus_connection_emit_signal(app_.get(), nullptr, "/test", "test.Marker", "Marker", g_variant_new("(i)", marker),
                                      nullptr);
        EXPECT_TRUE(runUntil([&] { return markersHeard_ == marker; })) << "the marker did not arrive";
        return badges_;
    }

    // Waits for the dock to hear `count` Updates in all.
    std::vector<Badge> heardAfterWaiting(std::size_t count) {
        // The app reacts to a change of the dock's name only when the main context turns, so a
        // marker sent at once could overtake the Update. Waiting for the count comes first; heard
        // then also brings in any Update beyond it.
        EXPECT_TRUE(runUntil([&] { return badges_.size() >= count; })) << "heard " << badges_.size();
        return heard();
    }

    void takeDockName() {
        GError* error = nullptr;
        // The synchronous call does not turn the default main context, so the badge's reaction
        // comes later, while a test waits.
        auto reply = Ref<GVariant>::adopt(g_dbus_connection_call_sync(
            dock_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "com.canonical.Unity", 0U), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
            nullptr, &error));
        ASSERT_TRUE(reply) << (error ? error->message : "");
    }

    void releaseDockName() {
        auto reply = Ref<GVariant>::adopt(g_dbus_connection_call_sync(
            dock_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
            g_variant_new("(s)", "com.canonical.Unity"), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
            nullptr));
        ASSERT_TRUE(reply);
    }

private:
    // GLib calls this in the main context that was the default when the dock subscribed, on the
    // test's thread, so the fields need no lock.
    static void onSignal(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface,
                         const gchar* name, GVariant* parameters, gpointer self) {
        auto* me = static_cast<LauncherEntryBadgeTest*>(self);
        const std::string signal = std::string(interface) + "." + name;
        if (signal == "test.Marker.Marker") {
            g_variant_get(parameters, "(i)", &me->markersHeard_);
            return;
        }
        if (signal != "com.canonical.Unity.LauncherEntry.Update") return;
        const char* uri = nullptr;
        GVariant* properties = nullptr;
        // "&s" lends a pointer into parameters that must not be freed, while "@a{sv}" hands out a
        // new reference, which the next line adopts.
        g_variant_get(parameters, "(&s@a{sv})", &uri, &properties);
        auto owned = Ref<GVariant>::adopt(properties);
        EXPECT_STREQ(uri, appUri);
        EXPECT_STREQ(path, "/com/canonical/unity/launcherentry/brindlow");
        // The lookups fail if a key is missing or has another type, and -1 then stays visible in
        // the result. The "b" format writes a gboolean, which is an int, so it needs a variable of
        // its own and cannot write into the bool.
        Badge badge{-1, false};
        gboolean visible = FALSE;
        EXPECT_TRUE(g_variant_lookup(properties, "count", "x", &badge.count));
        EXPECT_TRUE(g_variant_lookup(properties, "count-visible", "b", &visible));
        badge.visible = visible != FALSE;
        me->badges_.push_back(badge);
    }

    Ref<GTestDBus> bus_;
    Ref<GDBusConnection> app_;
    Ref<GDBusConnection> dock_;
    std::unique_ptr<LauncherEntryBadge> badge_;
    std::vector<Badge> badges_;
    int markersSent_ = 0;
    int markersHeard_ = 0;
};

struct CountsCase {
    const char* name;
    std::vector<std::int64_t> counts;
    std::vector<Badge> sent;
};

TEST_F(LauncherEntryBadgeTest, OnlyAChangedCountIsSent) {
    // In the last row eight calls give four Updates: 2, 5, 0 and 1. A first 0 is sent although
    // nothing was shown before, but a second 0 is not.
    const CountsCase cases[] = {
        {"the same count after every reply", {3, 3, 3, 3}, {{3, true}}},
        {"a first count of nothing clears what a previous run left", {0, 0}, {{0, false}}},
        {"each change once, the cleared badge hidden", {2, 2, 5, 5, 5, 0, 0, 1}, {{2, true}, {5, true}, {0, false}, {1, true}}},
    };
    for (const CountsCase& row : cases) {
        SCOPED_TRACE(row.name);
        startOver();
        for (std::int64_t count : row.counts) badge().setCount(count);
        EXPECT_EQ(heard(), row.sent);
    }
}

TEST_F(LauncherEntryBadgeTest, ADockThatComesLaterOrRestartsLearnsTheCount) {
    badge().setCount(4);
    badge().setCount(4);
    ASSERT_EQ(heard(), (std::vector<Badge>{{4, true}}));

    takeDockName();
    // One Update came from the first setCount(4), the second from the dock's name appearing; the
    // repeated setCount(4) sent none.
    EXPECT_EQ(heardAfterWaiting(2), (std::vector<Badge>{{4, true}, {4, true}}));

    // The change to 0 is the third Update, and the name's return repeats it as the fourth. Giving
    // the name up adds none.
    badge().setCount(0);
    releaseDockName();
    takeDockName();
    EXPECT_EQ(heardAfterWaiting(4), (std::vector<Badge>{{4, true}, {4, true}, {0, false}, {0, false}}));
}

}  // namespace
}  // namespace brindlow::gtk
