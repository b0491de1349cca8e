#include "platform/gtk/EngineCookieStore.h"

#include <libsoup/soup.h>

#include <cmath>
#include <memory>

#include "platform/gtk/Owned.h"
#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

namespace {

Cookie fromSoup(SoupCookie* soup) {
    Cookie cookie;
    cookie.name = soup_cookie_get_name(soup);
    cookie.value = soup_cookie_get_value(soup);
    cookie.domain = soup_cookie_get_domain(soup);
    cookie.path = soup_cookie_get_path(soup);
    cookie.secure = soup_cookie_get_secure(soup);
    if (GDateTime* expires = soup_cookie_get_expires(soup))
        cookie.expiry = Instant{static_cast<double>(g_date_time_to_unix(expires))};
    return cookie;
}

template <typename Done>
struct Pending {
    Done done;
};

}  // namespace

void EngineCookieStore::getAllCookies(Once<void(std::vector<Cookie>)> done) {
    using Call = Pending<Once<void(std::vector<Cookie>)>>;
    auto call = std::make_unique<Call>(Call{std::move(done)});
    webkit_cookie_manager_get_all_cookies(
        manager_, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call> pending(static_cast<Call*>(data));
            GErrorOut error;
            const auto owned = adoptList<SoupCookie>(
                webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, error.out()));
            std::vector<Cookie> cookies;
            for (const Ref<SoupCookie>& cookie : owned) cookies.push_back(fromSoup(cookie.get()));
            pending->done(std::move(cookies));
        },
        call.release());
}

void EngineCookieStore::setCookie(const Cookie& cookie, Once<void()> done) {
    const auto soup = Ref<SoupCookie>::adopt(soup_cookie_new(cookie.name.c_str(), cookie.value.c_str(),
                                                             cookie.domain.c_str(), cookie.path.c_str(), -1));
    soup_cookie_set_secure(soup.get(), cookie.secure);
    if (cookie.expiry) {
        const auto expires =
            Ref<GDateTime>::adopt(g_date_time_new_from_unix_utc(static_cast<gint64>(std::floor(cookie.expiry->sinceEpoch))));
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
