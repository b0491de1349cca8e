#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Keystore.h"

namespace brindlow::sim {

// An in-memory secret store, keyed by service and account. The test plays the store's moods: a
// locked store, an item whose value is not bytes, a store that refuses to add.
class SimKeystore final : public Keystore {
public:
    using Key = std::pair<std::string, std::string>;  // service, account

    KeystoreValue read(const KeystoreItem& item) const override {
        if (locked) return {KeystoreValue::State::unreadable, {}};
        const Key key{item.service, item.account};
        if (notData.contains(key)) return {KeystoreValue::State::notData, {}};
        auto it = items.find(key);
        if (it == items.end()) return {KeystoreValue::State::missing, {}};
        return {KeystoreValue::State::found, SecretBytes(std::span<const std::uint8_t>(it->second))};
    }
    bool add(const KeystoreItem& item, std::span<const std::uint8_t> secret) override {
        const Key key{item.service, item.account};
        if (locked || refusesAdd || notData.contains(key)) return false;
        return items.emplace(key, std::vector<std::uint8_t>(secret.begin(), secret.end())).second;
    }
    void remove(const KeystoreItem& item) override {
        if (locked) return;
        const Key key{item.service, item.account};
        items.erase(key);
        notData.erase(key);
    }

    bool locked = false;
    bool refusesAdd = false;
    std::map<Key, std::vector<std::uint8_t>> items;
    // Items that are there but hold something other than bytes.
    std::set<Key> notData;
};

}  // namespace brindlow::sim
