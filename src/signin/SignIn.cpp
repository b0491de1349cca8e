#include "signin/SignIn.h"

namespace brindlow {

// Not built yet: the sign-in page's navigation is cancelled and nothing follows.
void SignIn::signIn(const Url&) {}

// Not built yet: the waiting page is never shown, so nothing it says is acted on.
void SignIn::waitingSays(const ScriptMessage&) {}

// Not built yet: a callback address is ignored.
void SignIn::open(const std::vector<Url>&) {}

// Not built yet: the connect page's navigation is cancelled and nothing follows.
void SignIn::connect(const Url&) {}

void SignIn::navigationStarted() {
    if (swapWatch) swapWatch->invalidate();
}

}  // namespace brindlow
