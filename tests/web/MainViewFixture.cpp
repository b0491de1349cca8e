/*
 * Makes the main web view first, because its window is built around that view's page, then gives
 * the window to the recording shell.
 */
#include "web/MainViewFixture.h"

namespace brindlow::test {

MainView::MainView()
    : web(MailView::make(sim.platform, shell)),
      mainWindow(sim.platform.app.makeWindow(WindowSpec{.title = "Brindlow"}, web->page())) {
    shell.window = mainWindow.get();
}

}  // namespace brindlow::test
