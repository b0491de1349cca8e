#include "app/AppDelegate.h"
#include "identity/HushvaultKey.h"
#include "platform/Weakly.h"

namespace brindlow {

namespace {
constexpr Seconds updateEvery = 21600;

WindowSpec mainWindowSpec() {
    WindowSpec spec;
    spec.contentSize = {1280, 820};
    spec.minimumSize = {640, 420};
    spec.title = "Brindlow";
    spec.centred = true;
    spec.frameAutosaveName = "Brindlow";
    return spec;
}
}  // namespace

void AppDelegate::applicationDidFinishLaunching() {
    auto self = shared_from_this();

    buildMenu();

    platform.files.removeTree(settings().attachments);

    HushvaultKey::sayWhere(platform);

    web = std::make_unique<MailView>(platform.web.makeWebView(mailConfiguration()), platform.pasteboard, self);
    web->setNavigationDelegate(self);
    web->setUIDelegate(self);
    web->setAllowsBackForwardGestures(true);

    window = platform.app.makeWindow(mainWindowSpec(), web->page());
    window->setDelegate(self);

    titleWatch = web->observeTitle(weakly(self, [](AppDelegate& app, const std::optional<std::string>& title) {
        app.window->setTitle(title && !title->empty() ? *title : std::string("Brindlow"));
    }));

    web->load(WebRequest(settings().site));

    window->makeKeyAndOrderFront();

    platform.notifications.setDelegate(self);
    platform.notifications.requestAuthorization(
        AuthorizationOption::alert | AuthorizationOption::sound | AuthorizationOption::badge,
        weakly(self, [](AppDelegate& app, bool) { app.checkBanners(); }));

    if (!platform.defaults.boolean("loginAsked").value_or(false)) {
        platform.defaults.setBoolean("loginAsked", true);
        platform.loginItem.registerApp();
    }
    updateLoginItem();

    tick();
    pollTimer = platform.timers.repeating(settings().checkEvery, weakly(self, [](AppDelegate& app) { app.tick(); }));

    checkUpdate();
    updateTimer = platform.timers.repeating(updateEvery, weakly(self, [](AppDelegate& app) { app.checkUpdate(); }));
}

}  // namespace brindlow
