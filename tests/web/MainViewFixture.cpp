#include "web/MainViewFixture.h"

#include "sim/TestSettings.h"

namespace brindlow::test {

namespace {
// Settings go in before the controller exists: its fields start from them.
std::shared_ptr<AppDelegate> makeController(Platform& platform) {
    sim::installTestSettings();
    return std::make_shared<AppDelegate>(platform);
}
}  // namespace

MainView::MainView() : app(makeController(sim.platform)) {
    app->web = std::make_unique<MailView>(sim.platform.web.makeWebView(app->mailConfiguration()),
                                          sim.platform.pasteboard, app);
    app->web->setNavigationDelegate(app);
    app->web->setUIDelegate(app);
    app->window = sim.platform.app.makeWindow(WindowSpec{.title = "Brindlow"}, app->web->page());
    app->window->setDelegate(app);
}

}  // namespace brindlow::test
