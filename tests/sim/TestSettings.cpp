/*
 * Supplies one fixed set of settings on example domains, so tests that install it share the same
 * values.
 */
#include "TestSettings.h"

namespace brindlow::sim {

Settings testSettings() {
    // Parse results are dereferenced unchecked, so a changed address must still parse.
    return Settings{
        .site = *Url::parse("https://app.example.com/"),
        .appDomain = "example.net",
        .checkEvery = 5.0,
        .newestMac = *Url::parse("https://www.example.org/download/mac.json"),
        .macDownload = *Url::parse("https://www.example.org/download/Brindlow.dmg"),
        .attachments = "/home/agent/.cache/Brindlow/Attachments",
        .appId = "com.example.Brindlow",
        .keychainService = "com.example.Brindlow.hushvault-key",
        .buildNumber = "202401020304",
    };
}

void installTestSettings() { installSettings(testSettings()); }

}  // namespace brindlow::sim
