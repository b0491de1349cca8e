#pragma once

#include <memory>
#include <utility>

namespace brindlow {

// Wraps an action so that it holds its owner weakly and does nothing once the owner is gone:
// the rule for every timer, observer and asynchronous callback of the core.
template <class T, class F>
auto weakly(const std::shared_ptr<T>& owner, F action) {
    return [weak = std::weak_ptr<T>(owner), action = std::move(action)](auto&&... args) mutable {
        if (auto self = weak.lock()) action(*self, std::forward<decltype(args)>(args)...);
    };
}

}  // namespace brindlow
