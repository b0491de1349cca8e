#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/SecretBytes.h"

namespace brindlow {

// One secret item: its service and account identify it, and nothing else does.
struct KeystoreItem {
    std::string service{};
    std::string account{};
};

// What reading an item gives.
struct KeystoreValue {
    enum class State {
        found,       // the item's bytes are in `bytes`
        missing,     // the store has no such item
        unreadable,  // the store cannot tell: locked, an unlock refused, no store running, an error
    };
    State state = State::missing;
    SecretBytes bytes{};
};

// The user's secret store. Every call is safe from any thread and may block, for instance while the
// store asks the user to unlock it; none is made on the main loop.
class Keystore {
public:
    virtual ~Keystore() = default;
    virtual KeystoreValue read(const KeystoreItem& item) const = 0;
    // Adds an item, never replacing one: false when one exists already or the store refuses.
    virtual bool add(const KeystoreItem& item, std::span<const std::uint8_t> secret) = 0;
    virtual void remove(const KeystoreItem& item) = 0;
};

}  // namespace brindlow
