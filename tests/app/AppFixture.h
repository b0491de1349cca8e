#pragma once

#include <gmock/gmock.h>

#include <memory>

#include "app/AppDelegate.h"
#include "support/SimulatedShellTest.h"

namespace brindlow {

// A controller on the simulated platform, with the test settings.
class AppFixture : public test::SimulatedShellTest {
protected:
    void launch() {
        sim.app.setDelegate(app);
        app->applicationDidFinishLaunching();
    }

    sim::SimWebView& page() { return view(); }
    sim::SimWindow& mainWindow() { return window(); }

    std::shared_ptr<AppDelegate> app = std::make_shared<AppDelegate>(sim.platform);
};

}  // namespace brindlow
