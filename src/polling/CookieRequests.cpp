#include "polling/CookieRequests.h"

#include <cstddef>

#include "base/Settings.h"
#include "platform/Weakly.h"
#include "site/Classification.h"
#include "site/CookieHeader.h"

namespace brindlow {

namespace {
constexpr Seconds checkTimeout = 60;
constexpr Seconds noticesTimeout = 20;

// The largest reply taken, counted after decompression; anything larger fails like a lost reply, so
// a small compressed body cannot swell without end in memory. A check's reply lists one site's new
// mail, chat messages or open website chats: even a few hundred items of under half a kilobyte each
// stay far below 1 MiB, and the summary is a single count. The notices reply carries those sections
// for every company of the user at once.
constexpr std::size_t largestCheckReply = std::size_t{1} << 20;
constexpr std::size_t largestNoticesReply = std::size_t{4} << 20;
}  // namespace

void CookieRequests::sendWithCookies(HttpRequest request, Once<void(HttpReply)> done) {
    request.followsRedirects = false;
    platform_.cookies.getAllCookies(weakly(
        shared_from_this(),
        [request = std::move(request), done = std::move(done)](CookieRequests& self, std::vector<Cookie> cookies) mutable {
            if (auto cookie = SiteDoor::cookieHeader(cookies, request.url, self.platform_.clock.now()))
                request.headers.emplace_back("Cookie", std::move(*cookie));
            self.shell_.http().send(request, std::move(done));
        }));
}

void CookieRequests::fetch(const Url& url, Once<void(HttpReply)> done) {
    // The cookies travel by hand, so the request may only go to the app's own sites.
    if (!isLocal(url)) {
        platform_.mainQueue.post([done = std::move(done)]() mutable { done(HttpReply{}); });
        return;
    }
    HttpRequest request{.url = url, .method = "GET", .headers = {}, .body = std::nullopt};
    request.timeout = checkTimeout;
    request.maximumBodySize = largestCheckReply;
    sendWithCookies(std::move(request), std::move(done));
}

void CookieRequests::postJSON(const Url& address, std::optional<std::string> body, Once<void(HttpReply)> done) {
    HttpRequest request{.url = address, .method = "POST", .headers = {}, .body = std::move(body)};
    request.timeout = noticesTimeout;
    request.maximumBodySize = largestNoticesReply;
    request.headers.emplace_back("Content-Type", "application/json");
    request.headers.emplace_back("Origin", "https://" + settings().appDomain);
    sendWithCookies(std::move(request), std::move(done));
}

}  // namespace brindlow
