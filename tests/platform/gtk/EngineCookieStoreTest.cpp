// The cookie store against the engine's own cookie manager: whatever the page (here: the engine's
// manager, as the page's responses reach it) does to the cookies between two polls, the next poll
// sends the Cookie header a fresh read of the engine would give, and without a change nothing is
// read again.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/EngineCookieStore.h"
#include "platform/gtk/GLibMainQueue.h"
#include "platform/gtk/NetworkSession.h"
#include "platform/gtk/Owned.h"
#include "platform/gtk/Ref.h"
#include "site/CookieHeader.h"

namespace brindlow::gtk {
namespace {

const Url site = *Url::parse("https://app.example.test/api/new-mail");

// Runs the default main context on this thread until done() holds. TRUE makes each turn sleep
// until a source is ready instead of burning the processor. There is no time limit, so something
// dispatched on that context must make done() true.
void spinUntil(const std::function<bool()>& done) {
    while (!done()) g_main_context_iteration(nullptr, TRUE);
}

// Waits by running the main loop rather than sleeping, so the engine's own events are still
// dispatched meanwhile. The timer may write to the local flag because the function does not return
// before it has fired.
void waitSeconds(guint seconds) {
    bool woke = false;
    g_timeout_add_seconds(
        seconds,
        [](gpointer data) {
            *static_cast<bool*>(data) = true;
            return G_SOURCE_REMOVE;
        },
        &woke);
    spinUntil([&] { return woke; });
}

// A network session of its own, its engine and our store on it: the cookies of one case are not
// another's.
class Jar {
public:
    WebKitCookieManager* engine() const { return webkit_network_session_get_cookie_manager(network_.get()); }

    std::vector<Cookie> read() {
        // The optional tells "not answered yet" from an answer with no cookies, which a plain
        // vector could not. Capturing it by reference is sound because the loop below holds this
        // frame until the callback has run.
        std::optional<std::vector<Cookie>> answer;
        store_.getAllCookies([&](std::vector<Cookie> cookies) { answer = std::move(cookies); });
        spinUntil([&] { return answer.has_value(); });
        return *answer;
    }

    // What the poll read before the store kept a copy: the engine's list, asked now.
    std::vector<Cookie> engineList() {
        std::optional<std::vector<Cookie>> answer;
        // GLib callbacks are plain function pointers, so the lambda captures nothing and gets the
        // address of answer as its user data.
        webkit_cookie_manager_get_all_cookies(
            engine(), nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                // The finish call hands over the list and its cookies; the adopted owner releases
                // both when the callback ends.
                const auto owned = adoptList<SoupCookie>(
                    webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr));
                std::vector<Cookie> cookies;
                for (const Ref<SoupCookie>& soup : owned) {
                    // Fills each field the store fills, since one test compares whole cookies and
                    // not only the header made from them.
                    Cookie cookie{soup_cookie_get_name(soup.get()), soup_cookie_get_value(soup.get()),
                                  soup_cookie_get_domain(soup.get()), soup_cookie_get_path(soup.get()),
                                  soup_cookie_get_secure(soup.get()) != FALSE, std::nullopt};
                    // A session cookie has no expiry date, and its expiry stays empty.
                    if (GDateTime* expires = soup_cookie_get_expires(soup.get()))
                        cookie.expiry = Instant{static_cast<double>(g_date_time_to_unix(expires))};
                    cookies.push_back(std::move(cookie));
                }
                *static_cast<std::optional<std::vector<Cookie>>*>(data) = std::move(cookies);
            },
            &answer);
        spinUntil([&] { return answer.has_value(); });
        return *answer;
    }

    // A cookie set by the engine itself, as a response's Set-Cookie would; expiresIn seconds from now.
    void engineSets(const std::string& name, const std::string& value, std::optional<int> expiresIn = std::nullopt) {
        // The max-age of -1 makes a session cookie. When expiresIn is given, the call below
        // replaces that with a date counted from now.
        const auto soup = Ref<SoupCookie>::adopt(soup_cookie_new(name.c_str(), value.c_str(), "app.example.test", "/", -1));
        soup_cookie_set_secure(soup.get(), TRUE);
        if (expiresIn) soup_cookie_set_max_age(soup.get(), *expiresIn);
        bool done = false;
        webkit_cookie_manager_add_cookie(
            engine(), soup.get(), nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
                *static_cast<bool*>(data) = true;
            },
            &done);
        // Returns only once the engine has finished the add, so calls made one after another take
        // effect in that order.
        spinUntil([&] { return done; });
    }

    // Takes the value as well, so that the cookie handed to the engine is the same as the one
    // engineSets made.
    void engineDeletes(const std::string& name, const std::string& value) {
        const auto soup = Ref<SoupCookie>::adopt(soup_cookie_new(name.c_str(), value.c_str(), "app.example.test", "/", -1));
        soup_cookie_set_secure(soup.get(), TRUE);
        bool done = false;
        webkit_cookie_manager_delete_cookie(
            engine(), soup.get(), nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                webkit_cookie_manager_delete_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
                *static_cast<bool*>(data) = true;
            },
            &done);
        spinUntil([&] { return done; });
    }

    // The next poll's Cookie header, which must be the one a fresh read of the engine gives.
    std::optional<std::string> nextHeader() {
        // The store is asked first, so its answer cannot profit from the engine read that follows.
        // engineList() goes past the store, and so does not count in engineReads().
        auto sent = SiteDoor::cookieHeader(read(), site);
        EXPECT_EQ(sent, SiteDoor::cookieHeader(engineList(), site)) << "a fresh read of the engine differs";
        return sent;
    }

    int engineReads() const { return store_.engineReads(); }
    EngineCookieStore& store() { return store_; }

private:
    // Shared by all jars and raised before use, so the names end in 1, 2, 3 and no two jars of a
    // run get the same one.
    static inline int sessions = 0;
    // The store is built from the queue and the session, so both must be declared before it; they
    // are then also destroyed after it.
    GLibMainQueue queue_;
    NetworkSession network_{"com.example.BrindlowCookieTest" + std::to_string(++sessions), NetworkSettings{}};
    EngineCookieStore store_{network_.get(), queue_};
};

TEST(EngineCookieStore, WithoutAChangeTheListIsReadOnce) {
    Jar jar;
    jar.engineSets("session", "1");
    const std::vector<Cookie> first = jar.read();
    EXPECT_EQ(first, jar.engineList());
    // Taken after the first read, so the three that follow must add nothing to it.
    const int reads = jar.engineReads();
    for (int tick = 0; tick < 3; ++tick) EXPECT_EQ(jar.read(), first);
    EXPECT_EQ(jar.engineReads(), reads);
}

struct Change {
    const char* name;
    std::function<void(Jar&)> make;
    // Empty when no cookie is left: then no header is expected, not an empty one.
    std::optional<std::string> next;  // the next poll's header
};

TEST(EngineCookieStore, EveryChangeBetweenTwoPollsReachesTheNextWithOneRead) {
    const std::vector<Change> changes = {
        {"the page sets a cookie", [](Jar& jar) { jar.engineSets("b", "2"); }, "a=1; b=2"},
        {"the page changes a value", [](Jar& jar) { jar.engineSets("a", "9"); }, "a=9"},
        {"the page deletes a cookie", [](Jar& jar) { jar.engineDeletes("a", "1"); }, std::nullopt},
        {"the page sets twenty at once",
         [](Jar& jar) {
             // Two names take turns: the last even i is 18 and the last odd one 19, which leaves
             // c0=18 and c1=19.
             for (int i = 0; i < 20; ++i) jar.engineSets("c" + std::to_string(i % 2), std::to_string(i));
         },
         "a=1; c0=18; c1=19"},
        {"the shell sets one itself",
         [](Jar& jar) {
             bool done = false;
             // Written through the store and not the engine's manager; this too must lead to one
             // new read at the next poll.
             jar.store().setCookie(Cookie{"own", "3", "app.example.test", "/", true, std::nullopt}, [&] { done = true; });
             spinUntil([&] { return done; });
         },
         "a=1; own=3"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        Jar jar;
        jar.engineSets("a", "1");
        // This poll also gives the store its copy. Without it, the one read counted below could be
        // the store's first and would prove nothing about the change.
        EXPECT_EQ(jar.nextHeader(), "a=1");
        const int reads = jar.engineReads();
        change.make(jar);
        EXPECT_EQ(jar.nextHeader(), change.next);
        EXPECT_EQ(jar.engineReads(), reads + 1) << "however many changes, one read";
    }
}

TEST(EngineCookieStore, ACookieThatExpiresBetweenTwoPollsIsNotSentByTheNext) {
    Jar jar;
    jar.engineSets("lasting", "1");
    // Lives one second, so the first header has to be taken within it; the wait of three seconds
    // then leaves a margin past the expiry. Nothing touches the cookies in between.
    jar.engineSets("brief", "2", 1);
    EXPECT_EQ(jar.nextHeader(), "lasting=1; brief=2");
    waitSeconds(3);
    EXPECT_EQ(jar.nextHeader(), "lasting=1");
}

TEST(EngineCookieStore, WhoAsksAfterAChangeAnnouncedDuringAReadGetsTheReadAfterIt) {
    Jar jar;
    jar.engineSets("a", "1");
    jar.read();
    // Announced by hand with no cookie altered: the copy from the read above is dropped, so the
    // next getAllCookies has to start an engine read.
    g_signal_emit_by_name(jar.engine(), "changed");
    const int reads = jar.engineReads();
    std::optional<std::vector<Cookie>> before;
    std::optional<std::vector<Cookie>> after;
    jar.store().getAllCookies([&](std::vector<Cookie> cookies) { before = std::move(cookies); });
    // The engine sets a cookie and announces it while that read is under way.
    const auto soup = Ref<SoupCookie>::adopt(soup_cookie_new("b", "2", "app.example.test", "/", -1));
    // Nobody waits for this add. The main loop does not run between the two getAllCookies calls,
    // so the first read is still unanswered when the signal below is emitted.
    webkit_cookie_manager_add_cookie(jar.engine(), soup.get(), nullptr, nullptr, nullptr);
    g_signal_emit_by_name(jar.engine(), "changed");
    // Asked after the announcement, so joining the read under way would not do: that read was
    // started before b was set.
    jar.store().getAllCookies([&](std::vector<Cookie> cookies) { after = std::move(cookies); });
    spinUntil([&] { return before && after; });
    EXPECT_EQ(SiteDoor::cookieHeader(*before, site), "a=1");
    EXPECT_EQ(SiteDoor::cookieHeader(*after, site), "a=1; b=2");
    // One read answers the first asker with a=1, the second answers the later one with a=1; b=2.
    EXPECT_EQ(jar.engineReads(), reads + 2);
}

}  // namespace
}  // namespace brindlow::gtk
