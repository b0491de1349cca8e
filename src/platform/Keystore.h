#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brindlow {

// Secret items of the shell's keystore service, by account name. A missing or locked store reads
// as no item.
class Keystore {
public:
    virtual ~Keystore() = default;
    virtual std::optional<std::vector<std::uint8_t>> read(const std::string& account) const = 0;
    // Adds an item; false when one exists already or the store refuses.
    virtual bool add(const std::string& account, const std::vector<std::uint8_t>& secret) = 0;
    virtual void remove(const std::string& account) = 0;
};

}  // namespace brindlow
