#include "base/Settings.h"
#include "platform/Weakly.h"
#include "signin/SignIn.h"

namespace brindlow {

namespace {
constexpr Seconds defaultSwapWait = 15;
// At most one automatic restart in this long.
constexpr Seconds restartPause = 600;
}  // namespace

void SignIn::watchSwap() {
    if (swapWatch_) swapWatch_->invalidate();
    Seconds wait = platform_.defaults.number("swapWait").value_or(0);
    if (!(wait > 0)) wait = defaultSwapWait;
    swapWatch_ = platform_.timers.oneShot(wait, weakly(shared_from_this(), [](SignIn& self) { self.swapHung(); }));
}

void SignIn::swapHung() {
    shell_.stopMainView();
    const double now = platform_.clock.now().sinceEpoch;
    const double last = platform_.defaults.number("swapRestarted").value_or(0);
    // A restart that cannot happen is not counted, and the user gets the alert instead.
    if (now - last > restartPause && shell_.restart()) {
        platform_.defaults.setNumber("swapRestarted", now);
        return;
    }
    shell_.showWindow();
    Window* window = shell_.mainWindow();
    if (!window) return;
    // A restart is offered only where it can happen: a program file that is gone starts nothing.
    if (!shell_.canRestart()) {
        cannotRestart();
        return;
    }
    window->showAlert(AlertSheet{"Couldn't sign in", "Brindlow got stuck finishing your sign-in. Restart it to try again.",
                                 {"Restart Brindlow", "Cancel"}},
                      weakly(shared_from_this(), [](SignIn& self, std::optional<std::size_t> button) {
                          if (button == 0U) {
                              if (!self.shell_.restart()) self.cannotRestart();
                              return;
                          }
                          // The stopped view goes home rather than stay blank.
                          self.shell_.loadInMainView(WebRequest(settings().site));
                      }));
}

void SignIn::cannotRestart() {
    Window* window = shell_.mainWindow();
    if (!window) return;
    window->showAlert(AlertSheet{"Brindlow can't restart itself", "Quit Brindlow and open it again.", {"OK"}},
                      weakly(shared_from_this(), [](SignIn& self, std::optional<std::size_t>) {
                          self.shell_.loadInMainView(WebRequest(settings().site));
                      }));
}

void SignIn::navigationStarted() {
    if (swapWatch_) swapWatch_->invalidate();
}

}  // namespace brindlow
