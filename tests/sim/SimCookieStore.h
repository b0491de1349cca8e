#pragma once

#include <vector>

#include "SimLog.h"
#include "platform/CookieStore.h"
#include "platform/MainQueue.h"

namespace brindlow::sim {

// The shared cookie jar; answers on the main queue, like the real one.
class SimCookieStore final : public CookieStore {
public:
    SimCookieStore(MainQueue& queue, SimLog& log) : queue_(queue), log_(log) {}

    void getAllCookies(Once<void(std::vector<Cookie>)> done) override;
    // Replaces a cookie of the same name, domain and path.
    void setCookie(const Cookie& cookie, Once<void()> done) override;

    std::vector<Cookie> cookies;
    int reads = 0;
    // Reads fail, which answers an empty list.
    bool readsFail = false;
    std::vector<Cookie> set;  // every cookie the core set, in order

private:
    MainQueue& queue_;
    SimLog& log_;
};

}  // namespace brindlow::sim
