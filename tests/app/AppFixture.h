#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "sim/SimPlatform.h"
#include "sim/TestSettings.h"
#include "app/AppDelegate.h"

namespace brindlow {

// A controller on the simulated platform, with the test settings.
class AppFixture : public ::testing::Test {
protected:
    void launch() {
        sim.app.setDelegate(app);
        app->applicationDidFinishLaunching();
    }

    sim::SimWebView& page() { return *sim.engine.view(0); }
    sim::SimWindow& mainWindow() { return *sim.app.window(0); }

    bool settingsInstalled = (sim::installTestSettings(), true);
    sim::SimPlatform sim;
    std::shared_ptr<AppDelegate> app = std::make_shared<AppDelegate>(sim.platform);
};

}  // namespace brindlow
