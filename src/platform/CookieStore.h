#pragma once

#include <vector>

#include "base/Cookie.h"
#include "platform/Once.h"

namespace brindlow {

// The cookies of the default persistent website data store, shared by every web view.
// Both operations complete on the main queue, also when they fail: a read that fails answers an
// empty list, a cookie that cannot be set completes all the same. A read answers the list in the
// store's order with every change made before it was asked; it may still hold cookies that have
// expired since, so a caller judges expiry by its own clock when it uses them.
class CookieStore {
public:
    virtual ~CookieStore() = default;
    virtual void getAllCookies(Once<void(std::vector<Cookie>)> done) = 0;
    virtual void setCookie(const Cookie& cookie, Once<void()> done) = 0;
};

}  // namespace brindlow
