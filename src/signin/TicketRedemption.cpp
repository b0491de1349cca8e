/*
 * Handles the callbacks that end a browser flow. A signed-in address uses up the pending sign-in,
 * then redeem sets the company cookie and sendRedeem posts ticket and verifier in the main web
 * view under the swap watchdog. A connected address only loads its target.
 */
#include "base/Settings.h"
#include "platform/Weakly.h"
#include "signin/FailureTexts.h"
#include "signin/RedeemRequest.h"
#include "signin/SignIn.h"
#include "site/SiteDoor.h"

namespace brindlow {

namespace {
constexpr Seconds connectWindow = 600;
}  // namespace

void SignIn::open(const std::vector<Url>& urls) {
    // Without a main window the addresses are dropped and the pending state stays as it was.
    if (!shell_.mainWindow()) return;
    shell_.showWindow();
    const Settings& s = settings();
    for (const Url& url : urls) {
        if (auto signedIn = SiteDoor::signedIn(url); signedIn && pendingSignIn_) {
            // Taken out and reset before redeeming, so a second signed-in address in the same
            // batch finds nothing pending.
            const PendingSignIn pending = std::move(*pendingSignIn_);
            pendingSignIn_.reset();
            if (auto at = SiteDoor::swapAt(url, s.appDomain)) redeemAt_ = *at;
            redeem(signedIn->ticket, pending.verifier.text(), signedIn->company);
            wipe(signedIn->ticket);
            continue;
        }
        if (auto target = SiteDoor::connected(url, s.site); target && connectingSince_) {
            // The start time is spent whether or not the target loads. Exactly 600 seconds still
            // counts; a negative span, from a clock set back, does not.
            const Seconds elapsed = platform_.clock.now() - *connectingSince_;
            connectingSince_.reset();
            if (elapsed >= 0 && elapsed <= connectWindow) shell_.loadInMainView(WebRequest(*target));
        }
    }
}

void SignIn::redeem(const std::string& ticket, const std::string& verifier, const std::string& company) {
    shell_.closeCalls();
    const std::optional<Cookie> cookie = companyCookie(company, settings().site, platform_.clock.now());
    const std::optional<Url> address = redeemAddress(redeemAt_);
    if (!address) {
        // The pending sign-in is spent: the user starts a new one rather than wait for nothing.
        const Url& home = settings().site;
        signInFailed(FailureTexts::couldNotOpen, Url::resolve("door/login", home).value_or(home));
        return;
    }
    Secret body(redeemBody(ticket, verifier));
    if (!cookie) {
        sendRedeem(*address, std::move(body));
        return;
    }
    // The load waits for the cookie callback, so the request goes out after the cookie store has
    // answered.
    platform_.cookies.setCookie(*cookie, weakly(shared_from_this(), [address = *address, body = std::move(body)](
                                                                        SignIn& self) mutable {
                                    self.sendRedeem(address, std::move(body));
                                }));
}

void SignIn::sendRedeem(const Url& address, Secret body) {
    WebRequest request = redeemRequest(address, body.text());
    shell_.loadInMainView(request);
    // Blanks this copy of the body, so loadInMainView must have taken what it needs before it
    // returns.
    wipe(*request.body);
    watchSwap();
}

}  // namespace brindlow
