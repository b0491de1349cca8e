#pragma once

#include <optional>
#include <string>

#include "base/Instant.h"

namespace brindlow {

// Marks a downloaded file as coming from the internet.
struct Quarantine {
    enum class Type { webDownload, emailAttachment };

    Type type = Type::webDownload;
    std::string agentName{};
    std::string agentBundleIdentifier{};
    Instant timeStamp{};
    std::optional<std::string> origin{};  // the source address, when known

    friend bool operator==(const Quarantine&, const Quarantine&) = default;
};

}  // namespace brindlow
