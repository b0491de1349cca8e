#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Random.h"

namespace brindlow::sim {

// Predictable "random" values: UUIDs count up, bytes repeat a fill value.
class SimRandom final : public Random {
public:
    std::string uuid() override;
    std::optional<std::vector<std::uint8_t>> secureBytes(std::size_t count) override {
        if (bytesFail) return std::nullopt;
        return std::vector<std::uint8_t>(count, fill);
    }

    bool bytesFail = false;
    std::uint8_t fill = 0x5A;
    int uuids = 0;
};

}  // namespace brindlow::sim
