/*
 * Keeps the cookie jar in a vector and posts its answers to the main queue, so no callback runs
 * inside the call that asked for it.
 */
#include "SimCookieStore.h"

#include <algorithm>

namespace brindlow::sim {

void SimCookieStore::getAllCookies(Once<void(std::vector<Cookie>)> done) {
    ++reads;
    log_.add("cookies.getAll");
    // The list is copied now, so a cookie set before the answer is delivered is not in it.
    auto list = readsFail ? std::vector<Cookie>{} : cookies;
    queue_.post([list = std::move(list), done = std::move(done)]() mutable { done(std::move(list)); });
}

void SimCookieStore::setCookie(const Cookie& cookie, Once<void()> done) {
    set.push_back(cookie);
    log_.add("cookies.set " + cookie.name);
    std::erase_if(cookies, [&](const Cookie& c) {
        return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
    });
    cookies.push_back(cookie);
    queue_.post(std::move(done));
}

}  // namespace brindlow::sim
