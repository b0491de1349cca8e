#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace brindlow {

// Of the mail ids the server asked to have sent back, only the newest (the last) go out: a long list
// would make a request the server refuses, and as a failed reply keeps the list, so would every mail
// poll after it. The list itself stays as the server gave it.
inline constexpr std::size_t waitSent = 200;

inline std::span<const std::int64_t> waitToSend(const std::vector<std::int64_t>& wait) {
    return std::span(wait).last(std::min(wait.size(), waitSent));
}

}  // namespace brindlow
