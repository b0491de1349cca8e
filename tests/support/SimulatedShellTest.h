#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "sim/SimPlatform.h"
#include "sim/TestSettings.h"

namespace brindlow::test {

// Installs the test settings when constructed: as a base class, before any member of a fixture.
struct WithTestSettings {
    WithTestSettings() { sim::installTestSettings(); }
};

// A test on the simulated platform with the test settings, which are in before the platform and
// whatever a fixture builds on it (its rules read them). The n-th web view made is view(n), the
// n-th window window(n): the main view and the main window are the first of each.
class SimulatedShellTest : public ::testing::Test, private WithTestSettings {
protected:
    sim::SimWebView& view(std::size_t index = 0) { return *sim.engine.view(index); }
    sim::SimWindow& window(std::size_t index = 0) { return *sim.app.window(index); }

    sim::SimPlatform sim;
};

}  // namespace brindlow::test
