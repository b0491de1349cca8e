#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/Keystore.h"

namespace brindlow::sim {

// An in-memory secret store, keyed by service and account. The test plays the store's moods: a
// locked store, a store that refuses to add.
class SimKeystore final : public Keystore {
public:
    using Key = std::pair<std::string, std::string>;  // service, account

    KeystoreValue read(const KeystoreItem& item) const override {
        if (locked) return {KeystoreValue::State::unreadable, {}};
        auto it = items.find({item.service, item.account});
        if (it == items.end()) return {KeystoreValue::State::missing, {}};
        return {KeystoreValue::State::found, SecretBytes(std::span<const std::uint8_t>(it->second))};
    }
    bool add(const KeystoreItem& item, std::span<const std::uint8_t> secret) override {
        const Key key{item.service, item.account};
        if (locked || refusesAdd) return false;
        return items.emplace(key, std::vector<std::uint8_t>(secret.begin(), secret.end())).second;
    }
    void remove(const KeystoreItem& item) override {
        if (locked) return;
        items.erase({item.service, item.account});
    }

    bool locked = false;
    bool refusesAdd = false;
    std::map<Key, std::vector<std::uint8_t>> items;
};

}  // namespace brindlow::sim
