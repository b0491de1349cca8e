#pragma once

#include "base/Settings.h"

namespace brindlow::sim {

// Settings of the stated forms: home https://app.example.com/, company-site domain example.net,
// maker's site www.example.org, attachments under the simulated caches folder, build 202401020304.
Settings testSettings();

// Installs testSettings() (or the given ones) for the current test.
void installTestSettings();

}  // namespace brindlow::sim
