#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brindlow {

// Overwrites the bytes in place, then empties the container, so a secret does not linger in memory
// that is freed or reused later.
void wipe(std::string& text);
void wipe(std::vector<std::uint8_t>& bytes);

// Text that must not outlive its use in memory: wiped when it is destroyed, cleared or moved from.
class Secret {
public:
    Secret() = default;
    explicit Secret(std::string text) : text_(std::move(text)) {}
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    // A move copies and wipes the source: moving a string's text need not leave the old buffer blank.
    Secret(Secret&& other) noexcept;
    Secret& operator=(Secret&& other) noexcept;
    ~Secret() { wipe(text_); }

    const std::string& text() const { return text_; }

private:
    std::string text_;
};

}  // namespace brindlow
