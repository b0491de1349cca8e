#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Random.h"

namespace brindlow::sim {

// Predictable "random" values: UUIDs count up, bytes repeat a fill value or are scripted.
class SimRandom final : public Random {
public:
    std::string uuid() override;
    std::optional<std::vector<std::uint8_t>> secureBytes(std::size_t count) override {
        if (bytesFail) return std::nullopt;
        if (scripted.size() == count) return scripted;
        return std::vector<std::uint8_t>(count, fill);
    }

    bool bytesFail = false;
    std::uint8_t fill = 0x5A;
    // Given out instead of the fill when exactly this many bytes are asked for.
    std::vector<std::uint8_t> scripted;
    int uuids = 0;
};

}  // namespace brindlow::sim
