#include "app/AppDelegate.h"
#include "base/Settings.h"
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

    platform_.files.removeTree(settings().attachments);

    HushvaultKey::sayWhere(platform_);

    web = MailView::make(platform_, *this);

    window = platform_.app.makeWindow(mainWindowSpec(), web->page());
    window->setDelegate(self);

    titleWatch = web->page().observeTitle(weakly(self, [](AppDelegate& app, const std::optional<std::string>& title) {
        app.window->setTitle(title && !title->empty() ? *title : std::string("Brindlow"));
    }));

    web->page().load(WebRequest(settings().site));

    window->makeKeyAndOrderFront();

    platform_.notifications.setDelegate(poller);
    platform_.notifications.requestAuthorization(
        AuthorizationOption::alert | AuthorizationOption::sound | AuthorizationOption::badge,
        weakly(self, [](AppDelegate& app, bool) { app.poller->checkBanners(); }));

    if (!platform_.defaults.boolean("loginAsked").value_or(false)) {
        platform_.defaults.setBoolean("loginAsked", true);
        platform_.loginItem.registerApp();
    }
    updateLoginItem();

    poller->tick();
    pollTimer_ = platform_.timers.repeating(settings().checkEvery,
                                            weakly(self, [](AppDelegate& app) { app.poller->tick(); }));

    if (UpdateCheck::checks()) {
        update->checkUpdate();
        updateTimer_ =
            platform_.timers.repeating(updateEvery, weakly(self, [](AppDelegate& app) { app.update->checkUpdate(); }));
    }
}

}  // namespace brindlow
