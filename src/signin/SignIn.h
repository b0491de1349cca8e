#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/Instant.h"
#include "base/Url.h"
#include "platform/Platform.h"
#include "platform/ScriptMessage.h"
#include "platform/WebRequest.h"
#include "signin/Secret.h"

namespace brindlow {

// Signing in through the system browser: the proof-key hand-off (verifier and challenge, the
// sign-in address opened in the browser, the waiting page and its buttons), the "brindlow:"
// callbacks, the redemption of the ticket by the main web view, the watchdog of that swap, and the
// connect flow. Lives on the main loop; made with std::make_shared, since its callbacks hold it weakly.
class SignIn final : public std::enable_shared_from_this<SignIn> {
public:
    // What the sign-in needs from the rest of the shell.
    class Shell {
    public:
        virtual ~Shell() = default;
        // The main window, which the alerts go on; null before it exists.
        virtual Window* mainWindow() const = 0;
        // Brings the main window to the front, makes it key and activates the application.
        virtual void showWindow() = 0;
        // The main web view: the address it shows (absent when nothing is loaded), a load in it, a
        // built-in page shown in it without a base address, the app's Reload, and stopping its load.
        virtual std::optional<Url> shownAddress() const = 0;
        virtual void loadInMainView(const WebRequest& request) = 0;
        virtual void showInMainView(const std::string& html) = 0;
        virtual void reloadMainView() = 0;
        virtual void stopMainView() = 0;
        // A new sign-in ends every call.
        virtual void closeCalls() = 0;
        // Quits and starts the application again; false when it cannot, and it keeps running.
        virtual bool restart() = 0;
        // Whether a restart could start the application again (its program file is still there).
        virtual bool canRestart() const = 0;
    };

    // What a sign-in in the browser waits for: the address opened there and the verifier that must
    // come with the ticket.
    struct PendingSignIn {
        Url start;
        Secret verifier;
    };

    SignIn(Platform& platform, Shell& shell);
    SignIn(const SignIn&) = delete;
    SignIn& operator=(const SignIn&) = delete;

    // ---- Browser hand-off (BrowserHandOff.cpp) ----
    // The web app's sign-in page at url was about to load in the main web view.
    void signIn(const Url& url);
    // Unpadded URL-safe Base64 of data.
    static std::string base64URL(const Crypto& crypto, std::span<const std::uint8_t> data);
    // The display name of the browser that opens url, without a trailing " Browser".
    std::optional<std::string> browserName(const Url& url) const;
    // The waiting page's buttons: "open", "copy", "cancel".
    void waitingSays(const ScriptMessage& message);
    void signInFailed(const std::string& message, const Url& retrying);

    // ---- Callbacks and redemption (TicketRedemption.cpp) ----
    // Addresses of the application's scheme handed over by the system, in order.
    void open(const std::vector<Url>& urls);
    void redeem(const std::string& ticket, const std::string& verifier, const std::string& company);

    // ---- Connect flow (ConnectFlow.cpp) ----
    // A connect page was about to load: the flow goes on in the browser.
    void connect(const Url& url);

    // ---- Swap watchdog (SwapWatch.cpp) ----
    void watchSwap();
    void swapHung();
    // A load of the main web view has started: the swap is not stuck.
    void navigationStarted();

    // ---- What the sign-in holds (read-only) ----
    // A sign-in has started and waits for the cookie list; further starts are ignored meanwhile.
    bool preparingSignIn() const { return preparingSignIn_; }
    const std::optional<PendingSignIn>& pendingSignIn() const { return pendingSignIn_; }
    // The site the ticket is redeemed on.
    const Url& redeemAt() const { return redeemAt_; }
    // When the last connect flow went to the browser.
    std::optional<Instant> connectingSince() const { return connectingSince_; }
    // Watchdog of the last redeem request; kept (invalidated) once a load starts. Null before the first.
    const Timer* swapWatch() const { return swapWatch_.get(); }

private:
    // Loads the redeem request for the body in the main web view and starts the watchdog (TicketRedemption.cpp).
    void sendRedeem(const Url& address, Secret body);
    // Tells the user the application cannot start itself again, then takes the stopped main view home
    // (SwapWatch.cpp).
    void cannotRestart();

    Platform& platform_;
    Shell& shell_;
    bool preparingSignIn_ = false;
    std::optional<PendingSignIn> pendingSignIn_;
    Url redeemAt_;
    std::optional<Instant> connectingSince_;
    std::unique_ptr<Timer> swapWatch_;
};

}  // namespace brindlow
