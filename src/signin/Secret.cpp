#include "signin/Secret.h"

namespace brindlow {

namespace {

// Writes through a volatile pointer, which the compiler may not drop as a dead store.
template <class Byte>
void zero(Byte* bytes, std::size_t count) {
    volatile Byte* target = bytes;
    for (std::size_t i = 0; i < count; ++i) target[i] = Byte{};
}

}  // namespace

void wipe(std::string& text) {
    zero(text.data(), text.capacity());
    text.clear();
}

void wipe(std::vector<std::uint8_t>& bytes) {
    zero(bytes.data(), bytes.size());
    bytes.clear();
}

Secret::Secret(Secret&& other) noexcept : text_(other.text_) { wipe(other.text_); }

Secret& Secret::operator=(Secret&& other) noexcept {
    if (this != &other) {
        wipe(text_);
        text_ = other.text_;
        wipe(other.text_);
    }
    return *this;
}

}  // namespace brindlow
