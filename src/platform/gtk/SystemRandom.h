#pragma once

#include "platform/Random.h"

namespace brindlow::gtk {

// The system's secure random generator, through OpenSSL.
class SystemRandom final : public Random {
public:
    std::string uuid() override;
    std::optional<std::vector<std::uint8_t>> secureBytes(std::size_t count) override;
};

}  // namespace brindlow::gtk
