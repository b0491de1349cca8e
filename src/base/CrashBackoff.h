#pragma once

#include <algorithm>
#include <optional>

#include "base/Instant.h"

namespace brindlow {

// How long a web view waits before it loads its page again after the page's process died. A page
// that takes its process down as it loads would otherwise be loaded again at once, for ever, at full
// speed: the first wait is a second, each death soon after a load doubles it, up to a minute. A page
// that stayed up half a minute after it was loaded again counts as well, and the next death waits a
// second again.
class CrashBackoff {
public:
    static constexpr Seconds first = 1;
    static constexpr Seconds longest = 60;
    static constexpr Seconds healthy = 30;

    // The page's process died at `now`: the wait before the page is loaded again.
    Seconds died(Instant now) {
        if (!reloadAt_ || now - *reloadAt_ >= healthy) next_ = first;
        const Seconds wait = next_;
        next_ = std::min(next_ * 2, longest);
        reloadAt_ = now + wait;
        return wait;
    }

private:
    Seconds next_ = first;
    // When the page was (or will be) loaded again after the last death.
    std::optional<Instant> reloadAt_;
};

}  // namespace brindlow
