#pragma once

#include <vector>

#include "base/Cookie.h"
#include "platform/Once.h"

namespace brindlow {

// The cookies of the default persistent website data store, shared by every web view.
// Both operations complete on the main queue.
class CookieStore {
public:
    virtual ~CookieStore() = default;
    virtual void getAllCookies(Once<void(std::vector<Cookie>)> done) = 0;
    virtual void setCookie(const Cookie& cookie, Once<void()> done) = 0;
};

}  // namespace brindlow
