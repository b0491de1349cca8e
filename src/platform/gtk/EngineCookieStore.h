#pragma once

#include <webkit/webkit.h>

#include "platform/CookieStore.h"

namespace brindlow::gtk {

// The cookies of the persistent network session.
class EngineCookieStore final : public CookieStore {
public:
    explicit EngineCookieStore(WebKitNetworkSession* session) : manager_(webkit_network_session_get_cookie_manager(session)) {}

    void getAllCookies(Once<void(std::vector<Cookie>)> done) override;
    void setCookie(const Cookie& cookie, Once<void()> done) override;

private:
    WebKitCookieManager* manager_;  // owned by the session, which outlives us
};

}  // namespace brindlow::gtk
