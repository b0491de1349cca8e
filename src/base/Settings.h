#pragma once

#include <optional>
#include <string>

#include "base/Instant.h"
#include "base/Url.h"

namespace brindlow {

// Process-wide settings, set once by the entry point before the application runs.
struct Settings {
    Url site;                     // home address: https, path "/"
    std::string appDomain;        // company-site domain: a bare host name
    Seconds checkEvery = 5.0;     // poll interval
    // The update manifest and the installer it offers. None: this build looks for no updates (a
    // package manager updates it).
    std::optional<Url> newestMac;
    std::optional<Url> macDownload;
    std::string attachments;      // absolute folder path: per-user caches + "Brindlow/Attachments"
    std::string appId;            // application identifier, also the desktop-file id
    std::string keychainService;  // keystore service name
    std::string buildNumber;      // 12 decimal digits or empty
    Seconds downloadStall = 60.0;  // a download that receives nothing this long fails (shorter in test builds)
};

// The installed settings. Only valid after installSettings().
const Settings& settings();

// Called once by the entry point (and by test fixtures, which may replace them between tests).
void installSettings(Settings value);

}  // namespace brindlow
