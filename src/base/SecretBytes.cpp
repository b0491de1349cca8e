/*
 * Owns a fixed-size heap buffer and zeroes it before freeing; destruction and move assignment both
 * go through release().
 */
#include "base/SecretBytes.h"

#include <algorithm>
#include <utility>

namespace brindlow {

void wipe(std::span<std::uint8_t> bytes) {
    volatile std::uint8_t* p = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
}

SecretBytes::SecretBytes(std::size_t size) : data_(std::make_unique<std::uint8_t[]>(size)), size_(size) {}

SecretBytes::SecretBytes(std::span<const std::uint8_t> bytes) : SecretBytes(bytes.size()) {
    std::copy(bytes.begin(), bytes.end(), data_.get());
}

// The source's size drops to 0 along with its pointer, so a moved-from object reads as empty.
SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        // The old bytes must be zeroed before their pointer is replaced.
        release();
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SecretBytes::~SecretBytes() { release(); }

void SecretBytes::release() {
    if (data_) wipe(bytes());
    data_.reset();
    size_ = 0;
}

}  // namespace brindlow
