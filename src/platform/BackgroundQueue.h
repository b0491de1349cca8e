#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/Once.h"

namespace brindlow {

// Work that may block (key hardware, the secret store, checking a password) runs here, off the main
// loop, at the priority of work the user is waiting for.
class BackgroundQueue {
public:
    virtual ~BackgroundQueue() = default;
    // Runs `work` off the main loop, then `then` on the main loop. `work` touches nothing that lives
    // on the main loop; `then` is never run or destroyed anywhere but on the main loop.
    virtual void run(Once<void()> work, Once<void()> then) = 0;
};

// Runs `work` in the background and hands its result to `then` on the main loop.
template <class Work, class Then>
void runInBackground(BackgroundQueue& queue, Work work, Then then) {
    using Result = std::invoke_result_t<Work&>;
    auto result = std::make_shared<std::optional<Result>>();
    queue.run([work = std::move(work), result]() mutable { result->emplace(work()); },
              [then = std::move(then), result]() mutable {
                  if (*result) then(std::move(**result));
              });
}

}  // namespace brindlow
