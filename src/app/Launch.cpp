/*
 * Runs the launch in an order its steps depend on: the web view before the window built on it, and
 * the window before the title observer that writes to it. The controller must already be owned by
 * a shared_ptr, or shared_from_this throws.
 */
#include "app/AppDelegate.h"
#include "base/Settings.h"
#include "identity/HushvaultKey.h"
#include "platform/Weakly.h"

namespace brindlow {

namespace {
// In seconds: 21600 / 3600 gives 6 hours between checks.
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

    // Emptied before the web view exists, so no download started through it is lost.
    platform_.files.removeTree(settings().attachments);

    HushvaultKey::sayWhere(platform_);

    web_ = MailView::make(platform_, *this);

    window_ = platform_.app.makeWindow(mainWindowSpec(), web_->page());
    window_->setDelegate(self);

    titleWatch_ = web_->page().observeTitle(weakly(self, [](AppDelegate& app, const std::optional<std::string>& title) {
        app.window_->setTitle(title && !title->empty() ? *title : std::string("Brindlow"));
    }));

    web_->page().load(WebRequest(settings().site));

    window_->makeKeyAndOrderFront();

    platform_.notifications.setDelegate(poller_);
    // The answer is ignored: checkBanners runs whether or not permission was given.
    platform_.notifications.requestAuthorization(
        AuthorizationOption::alert | AuthorizationOption::sound | AuthorizationOption::badge,
        weakly(self, [](AppDelegate& app, bool) { app.poller_->checkBanners(); }));

    // An unset flag counts as not asked. Once it is set, later launches skip the registration, so
    // a login item the user has turned off stays off.
    if (!platform_.defaults.boolean("loginAsked").value_or(false)) {
        platform_.defaults.setBoolean("loginAsked", true);
        platform_.loginItem.registerApp();
    }
    updateLoginItem();

    poller_->tick();
    pollTimer_ = platform_.timers.repeating(settings().checkEvery,
                                            weakly(self, [](AppDelegate& app) { app.poller_->tick(); }));

    if (UpdateCheck::checks()) {
        update_->checkUpdate();
        updateTimer_ =
            platform_.timers.repeating(updateEvery, weakly(self, [](AppDelegate& app) { app.update_->checkUpdate(); }));
    }
}

}  // namespace brindlow
