#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Keystore.h"

namespace brindlow::sim {

class SimKeystore final : public Keystore {
public:
    std::optional<std::vector<std::uint8_t>> read(const std::string& account) const override {
        auto it = items.find(account);
        if (it == items.end()) return std::nullopt;
        return it->second;
    }
    bool add(const std::string& account, const std::vector<std::uint8_t>& secret) override {
        if (refusesAdd) return false;
        return items.emplace(account, secret).second;
    }
    void remove(const std::string& account) override { items.erase(account); }

    bool refusesAdd = false;
    std::map<std::string, std::vector<std::uint8_t>> items;
};

}  // namespace brindlow::sim
