#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/Url.h"
#include "platform/Platform.h"
#include "polling/PollingShell.h"

namespace brindlow {

// The requests of both polling modes: they carry the main web view's cookies by hand. Lives on the
// main loop; made with std::make_shared, since its callbacks hold it weakly.
class CookieRequests final : public std::enable_shared_from_this<CookieRequests> {
public:
    CookieRequests(Platform& platform, PollingShell& shell) : platform_(platform), shell_(shell) {}
    CookieRequests(const CookieRequests&) = delete;
    CookieRequests& operator=(const CookieRequests&) = delete;

    // A GET to one of the app's own sites carrying the main web view's cookies.
    void fetch(const Url& url, Once<void(HttpReply)> done);
    // A JSON POST to the company-site domain carrying the main web view's cookies.
    void postJSON(const Url& address, std::optional<std::string> body, Once<void(HttpReply)> done);

private:
    // Reads the cookies, then sends `request` with the Cookie header they give for its address.
    // Redirects are never followed: they would carry the hand-made header wherever they point.
    void sendWithCookies(HttpRequest request, Once<void(HttpReply)> done);

    Platform& platform_;
    PollingShell& shell_;
};

}  // namespace brindlow
