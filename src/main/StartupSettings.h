#pragma once

#include <optional>
#include <string>
#include <variant>

#include "base/Settings.h"

namespace brindlow {

// The build settings as text, as the build wrote them.
struct BuildTexts {
    std::string site;
    std::string appDomain;
    std::string newestMac;
    std::string macDownload;
    std::string appId;
    std::string keychainService;
    std::string buildNumber;
};

// The settings of this run, or the reason the process cannot start: an address that does not
// parse, or no per-user caches folder.
std::variant<Settings, std::string> startupSettings(const BuildTexts& build, const std::optional<std::string>& caches);

}  // namespace brindlow
