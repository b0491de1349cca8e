#pragma once

#include <optional>
#include <string>
#include <variant>

#include "base/Settings.h"

namespace brindlow {

// The build settings as text, as the build wrote them. An empty manifest address means the build
// looks for no updates, and then the installer address may be empty too.
struct BuildTexts {
    std::string site;
    std::string appDomain;
    std::string newestMac;
    std::string macDownload;
    std::string appId;
    std::string keychainService;
    std::string buildNumber;
    std::string version;
};

// The settings of this run, or the reason the process cannot start: an address that does not
// parse, or no per-user caches folder.
std::variant<Settings, std::string> startupSettings(const BuildTexts& build, const std::optional<std::string>& caches);

// The version as the app shows it: the project's version and, when the build has one, its build
// number, e.g. "1.2.0 (build 202401020304)".
std::string shownVersion(const BuildTexts& build);

}  // namespace brindlow
