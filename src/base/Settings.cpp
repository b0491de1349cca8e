#include "base/Settings.h"

#include <cstdlib>
#include <optional>

namespace brindlow {

namespace {
std::optional<Settings>& storage() {
    static std::optional<Settings> value;
    return value;
}
}  // namespace

const Settings& settings() {
    // Reading settings before the entry point set them is a programming error, not a run-time condition.
    if (!storage()) std::abort();
    return *storage();
}

void installSettings(Settings value) { storage() = std::move(value); }

}  // namespace brindlow
