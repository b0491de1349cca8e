#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace brindlow {

// Bytes that must not outlive their use: a private key's scalar, a password. Move-only and never
// reallocated, so no stray copy is left behind; the bytes are overwritten with zeros when the
// owner lets go of them.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size);
    explicit SecretBytes(std::span<const std::uint8_t> bytes);
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes();

    std::span<std::uint8_t> bytes() { return {data_.get(), size_}; }
    std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    void release();

    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
};

// Overwrites bytes with zeros in a way the compiler may not leave out as a dead store.
void wipe(std::span<std::uint8_t> bytes);

}  // namespace brindlow
