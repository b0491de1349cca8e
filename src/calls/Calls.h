#pragma once

#include <memory>
#include <vector>

#include "base/Url.h"
#include "calls/CallWindow.h"
#include "platform/Platform.h"

namespace brindlow {

// The call windows beside the main window: the only place that makes them. A call page opens a
// window of its own, or brings forward the one that shows that call already; signing out or in anew
// closes them all. Lives on the main loop; made with std::make_shared, since each window's `closed`
// callback holds it weakly.
class Calls final : public std::enable_shared_from_this<Calls> {
public:
    explicit Calls(Platform& platform);

    void openCall(const Url& url);
    void closeCalls();

    // Open call windows, oldest first; each stays until 2 seconds after it closed.
    const std::vector<std::shared_ptr<CallWindow>>& calls() const { return calls_; }

private:
    Platform& platform_;
    std::vector<std::shared_ptr<CallWindow>> calls_;
};

}  // namespace brindlow
