/*
 * Reads and writes the engine's cookies, converting between SoupCookie and Cookie. Both methods
 * are asynchronous: each moves its done callback to the heap, hands the pointer to the engine as
 * user data, and calls done from the completion handler whether or not the operation succeeded.
 */
#include "platform/gtk/EngineCookies.h"

#include <libsoup/soup.h>

#include <cmath>
#include <memory>

#include "platform/gtk/Owned.h"

namespace brindlow::gtk {

namespace {

Cookie fromSoup(SoupCookie* soup) {
    Cookie cookie;
    cookie.name = soup_cookie_get_name(soup);
    cookie.value = soup_cookie_get_value(soup);
    cookie.domain = soup_cookie_get_domain(soup);
    cookie.path = soup_cookie_get_path(soup);
    cookie.secure = soup_cookie_get_secure(soup);
    // A session cookie has no expiry date, so its expiry stays unset.
    if (GDateTime* expires = soup_cookie_get_expires(soup))
        cookie.expiry = Instant{static_cast<double>(g_date_time_to_unix(expires))};
    return cookie;
}

using SoupCookiePtr = std::unique_ptr<SoupCookie, FreeWith<soup_cookie_free>>;
using DateTimePtr = std::unique_ptr<GDateTime, FreeWith<g_date_time_unref>>;

// A list of cookies handed over by the engine: the list and every cookie in it.
struct CookieList {
    GList* list = nullptr;
    explicit CookieList(GList* taken) : list(taken) {}
    CookieList(const CookieList&) = delete;
    CookieList& operator=(const CookieList&) = delete;
    ~CookieList() { g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free)); }
};

// A lambda passed as a C callback cannot capture, so done travels in this struct behind the data
// pointer.
template <typename Done>
struct Pending {
    Done done;
};

}  // namespace

void EngineCookies::getAllCookies(Once<void(std::vector<Cookie>)> done) {
    using Call = Pending<Once<void(std::vector<Cookie>)>>;
    auto call = std::make_unique<Call>(Call{std::move(done)});
    webkit_cookie_manager_get_all_cookies(
        manager_, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes back the ownership given up by release(), so the struct is freed when the
            // handler returns.
            std::unique_ptr<Call> pending(static_cast<Call*>(data));
            GErrorOut error;
            // On failure the finish call returns null, which is also the empty GList: done then
            // gets an empty vector.
            const CookieList owned{webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, error.out())};
            std::vector<Cookie> cookies;
            for (GList* item = owned.list; item; item = item->next) cookies.push_back(fromSoup(static_cast<SoupCookie*>(item->data)));
            pending->done(std::move(cookies));
        },
        call.release());
}

void EngineCookies::setCookie(const Cookie& cookie, Once<void()> done) {
    // A maximum age of -1 makes a session cookie; it stays one unless an expiry is set below.
    const SoupCookiePtr soup(soup_cookie_new(cookie.name.c_str(), cookie.value.c_str(), cookie.domain.c_str(),
                                             cookie.path.c_str(), -1));
    soup_cookie_set_secure(soup.get(), cookie.secure);
    if (cookie.expiry) {
        // Rounded down to whole seconds: 99.7 becomes 99, and -0.5 becomes -1 where a bare cast
        // would give 0.
        const DateTimePtr expires(g_date_time_new_from_unix_utc(static_cast<gint64>(std::floor(cookie.expiry->sinceEpoch))));
        soup_cookie_set_expires(soup.get(), expires.get());
    }
    using Call = Pending<Once<void()>>;
    auto call = std::make_unique<Call>(Call{std::move(done)});
    webkit_cookie_manager_add_cookie(
        manager_, soup.get(), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call> pending(static_cast<Call*>(data));
            webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
            pending->done();
        },
        call.release());
}

}  // namespace brindlow::gtk
