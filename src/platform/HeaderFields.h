#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brindlow {

// HTTP header fields in order, names as sent or received.
using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// The value of the first field named `name`; header names compare without regard to ASCII case.
inline std::optional<std::string> headerField(const HeaderFields& fields, std::string_view name) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const auto& [key, value] : fields) {
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(), [&](char a, char b) { return lower(a) == lower(b); }))
            return value;
    }
    return std::nullopt;
}

}  // namespace brindlow
