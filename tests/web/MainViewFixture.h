#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/AppDelegate.h"
#include "sim/SimPlatform.h"

namespace brindlow::test {

// A controller on the simulated platform with its main web view and main window made as the launch
// makes them, and nothing else started: no page loaded, no timer running.
class MainView : public ::testing::Test {
protected:
    MainView();

    sim::SimWebView& page() { return *sim.engine.view(0); }
    sim::SimWindow& window() { return *sim.app.window(0); }
    // The address the main web view shows, as a test sets it.
    void show(const std::string& address) { page().show(address); }

    sim::SimPlatform sim;
    std::shared_ptr<AppDelegate> app;
};

}  // namespace brindlow::test
