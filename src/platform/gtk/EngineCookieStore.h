#pragma once

#include <webkit/webkit.h>

#include <memory>

#include "platform/CookieStore.h"
#include "platform/MainQueue.h"
#include "platform/gtk/SignalConnection.h"

namespace brindlow::gtk {

// The cookies of the persistent network session. Reading them asks the engine's network process,
// several round trips, and the poll reads them for every request: so the list is kept here and read
// again only after the engine announced a change (many announced at once cost one read, made when
// next asked), after our own setCookie, or when the copy is a minute old. The last bound is for the
// change nobody announces: a network process that ended and came back has lost the session's
// cookies and announces nothing from then on.
class EngineCookieStore final : public CookieStore {
public:
    EngineCookieStore(WebKitNetworkSession* session, MainQueue& mainQueue);
    EngineCookieStore(const EngineCookieStore&) = delete;
    EngineCookieStore& operator=(const EngineCookieStore&) = delete;
    ~EngineCookieStore() override;

    // The list as the engine holds it, in its order: as of the last change announced before the
    // call, or later.
    void getAllCookies(Once<void(std::vector<Cookie>)> done) override;
    void setCookie(const Cookie& cookie, Once<void()> done) override;

    // How often the engine's list was read (for the tests and the benchmark).
    int engineReads() const;

private:
    struct Copy;
    static void onChanged(WebKitCookieManager* manager, gpointer copy);

    MainQueue& mainQueue_;
    std::shared_ptr<Copy> copy_;
    SignalConnection changed_;
};

}  // namespace brindlow::gtk
