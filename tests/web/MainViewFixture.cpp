#include "web/MainViewFixture.h"

#include "sim/TestSettings.h"

namespace brindlow::test {

namespace {
// Settings go in before the view exists: its rules read them.
Platform& withTestSettings(Platform& platform) {
    sim::installTestSettings();
    return platform;
}
}  // namespace

MainView::MainView()
    : web(MailView::make(withTestSettings(sim.platform), shell)),
      mainWindow(sim.platform.app.makeWindow(WindowSpec{.title = "Brindlow"}, web->page())) {
    shell.window = mainWindow.get();
}

}  // namespace brindlow::test
