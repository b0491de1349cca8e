#include "platform/gtk/EngineCookieStore.h"

#include <libsoup/soup.h>

#include <cmath>
#include <memory>
#include <utility>

#include "platform/gtk/Owned.h"
#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

namespace {

// How long a copy no change was announced for is trusted (microseconds, monotonic).
constexpr gint64 trustedFor = 60 * G_USEC_PER_SEC;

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

using Answer = Once<void(std::vector<Cookie>)>;

}  // namespace

// The list as last read and the reads under way. Reads in flight hold it, not the store, so each
// caller gets its one answer even if the store went first.
struct EngineCookieStore::Copy {
    Ref<WebKitCookieManager> manager;
    std::vector<Cookie> cookies;
    // No change was announced since the read that filled `cookies` began.
    bool current = false;
    gint64 readAt = 0;
    unsigned changes = 0;  // changes announced so far
    int reads = 0;
    bool reading = false;
    unsigned readFrom = 0;  // `changes` when the read under way began
    // Those who asked before a change the read under way may have missed, and those who asked after.
    std::vector<Answer> thisRead;
    std::vector<Answer> nextRead;

    void changed() {
        ++changes;
        current = false;
    }

    static void read(const std::shared_ptr<Copy>& copy) {
        copy->reading = true;
        copy->readFrom = copy->changes;
        ++copy->reads;
        const gint64 began = g_get_monotonic_time();
        using Call = std::pair<std::shared_ptr<Copy>, gint64>;
        webkit_cookie_manager_get_all_cookies(
            copy->manager.get(), nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Call> call(static_cast<Call*>(data));
                GErrorPtr error;
                const auto owned = adoptList<SoupCookie>(
                    webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, error.out()));
                std::vector<Cookie> list;
                for (const Ref<SoupCookie>& cookie : owned) list.push_back(fromSoup(cookie.get()));
                read(call->first, error.get() == nullptr, std::move(list), call->second);
            },
            std::make_unique<Call>(copy, began).release());
    }

    // A read that failed answers an empty list and leaves the copy to be read again.
    static void read(const std::shared_ptr<Copy>& copy, bool succeeded, std::vector<Cookie> list, gint64 began) {
        copy->reading = false;
        copy->current = succeeded && copy->changes == copy->readFrom;
        if (succeeded) {
            copy->cookies = list;
            copy->readAt = began;
        }
        auto answered = std::exchange(copy->thisRead, {});
        // Before the answers, which may ask again.
        if (!copy->nextRead.empty()) {
            copy->thisRead = std::exchange(copy->nextRead, {});
            read(copy);
        }
        for (Answer& done : answered) done(list);
    }
};

EngineCookieStore::EngineCookieStore(WebKitNetworkSession* session, MainQueue& mainQueue)
    : mainQueue_(mainQueue), copy_(std::make_shared<Copy>()) {
    copy_->manager = Ref<WebKitCookieManager>::retain(webkit_network_session_get_cookie_manager(session));
    changed_ = SignalConnection(copy_->manager.get(), "changed", G_CALLBACK(onChanged), copy_.get());
}

EngineCookieStore::~EngineCookieStore() = default;

void EngineCookieStore::onChanged(WebKitCookieManager* /*manager*/, gpointer copy) {
    static_cast<Copy*>(copy)->changed();
}

int EngineCookieStore::engineReads() const {
    return copy_->reads;
}

void EngineCookieStore::getAllCookies(Once<void(std::vector<Cookie>)> done) {
    Copy& copy = *copy_;
    if (copy.current && g_get_monotonic_time() - copy.readAt < trustedFor) {
        mainQueue_.post([cookies = copy.cookies, done = std::move(done)]() mutable { done(std::move(cookies)); });
        return;
    }
    if (copy.reading && copy.changes != copy.readFrom)
        copy.nextRead.push_back(std::move(done));
    else
        copy.thisRead.push_back(std::move(done));
    if (!copy.reading) Copy::read(copy_);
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
    using Call = std::pair<std::shared_ptr<Copy>, Once<void()>>;
    webkit_cookie_manager_add_cookie(
        copy_->manager.get(), soup.get(), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
            // Our own write: read again whether or not the engine announces it.
            call->first->changed();
            call->second();
        },
        std::make_unique<Call>(copy_, std::move(done)).release());
}

}  // namespace brindlow::gtk
