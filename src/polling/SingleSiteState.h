#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/Url.h"
#include "polling/SeenIds.h"

namespace brindlow {

// What single-site polling holds about the one site it polls: the cursors and counts of its three
// checks, the requests out, and the generation that tells a late reply from a current one.
struct SingleSiteState {
    // Polling starts at the home site.
    explicit SingleSiteState(Url home) : polling(std::move(home)) {}

    std::int64_t after = 0;
    std::vector<std::int64_t> wait{};
    SeenIds told{};
    std::optional<std::int64_t> chatAfter{};
    std::int64_t mailCount = 0;
    std::int64_t chatCount = 0;
    std::int64_t websiteCount = 0;
    std::optional<SeenIds> websiteSeen{};
    std::int64_t websiteTick = 0;
    bool checkingMail = false;
    bool checkingChat = false;
    bool checkingWebsite = false;
    std::int64_t pollGeneration = 0;
    Url polling;
};

}  // namespace brindlow
