#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "signin/SignIn.h"
#include "sim/SimPlatform.h"
#include "support/SimulatedShellTest.h"

namespace brindlow::test {

// What the sign-in asks of the rest of the shell: the main web view is a simulated view, the main
// window a simulated window; bringing it forward, ending calls and restarting are logged.
class RecordingSignInShell final : public SignIn::Shell {
public:
    RecordingSignInShell(sim::SimPlatform& sim, sim::SimWebView& view) : sim_(sim), view_(view) {}

    Window* mainWindow() const override { return window; }
    void showWindow() override;
    std::optional<Url> shownAddress() const override { return view_.url(); }
    void loadInMainView(const WebRequest& request) override { view_.load(request); }
    void showInMainView(const std::string& html) override { view_.loadHTMLString(html); }
    void reloadMainView() override { view_.reload(); }
    void stopMainView() override { view_.stopLoading(); }
    void closeCalls() override { sim_.log.add("shell.closeCalls"); }
    bool restart() override {
        sim_.log.add("shell.restart");
        return restartable && restarts;
    }
    bool canRestart() const override { return restartable; }

    Window* window = nullptr;
    // Whether the program is there to start again, and whether starting it succeeds.
    bool restartable = true;
    bool restarts = true;

private:
    sim::SimPlatform& sim_;
    sim::SimWebView& view_;
};

// The sign-in on the simulated platform with a main web view showing the home page and a main
// window; the test plays the page, the browser's callbacks and the clock.
class SignInTest : public SimulatedShellTest {
protected:
    SignInTest();

    // The web app's sign-in page was about to load; the cookie list arrives at once.
    void startSignIn(const std::string& page = "https://app.example.com/door/login");
    // The system hands these addresses over.
    void callback(const std::vector<std::string>& urls);
    void callback(const std::string& url) { callback(std::vector<std::string>{url}); }
    // A callback that completes the pending sign-in, with the cookie store's completion.
    void signedIn(const std::string& extra = "");
    // A sign-in that has started nothing yet, in place of the one the test used so far.
    void freshSignIn() { signIn = std::make_shared<SignIn>(sim.platform, *shell); }
    // The waiting page's script posts this body.
    void waitingPageSays(const nlohmann::json& body);

    std::string verifier() const { return signIn->pendingSignIn() ? signIn->pendingSignIn()->verifier.text() : ""; }
    std::vector<std::string> opened() const;
    // Lines of the platform log that start with one of the prefixes, in order.
    std::vector<std::string> logged(const std::vector<std::string>& prefixes) const;

    std::unique_ptr<WebView> page;
    std::unique_ptr<Window> mainWindow;
    std::unique_ptr<RecordingSignInShell> shell;
    std::shared_ptr<SignIn> signIn;
};

// A ticket of 43 URL-safe characters and a company identifier.
inline const std::string ticket = "T1cket_-T1cket_-T1cket_-T1cket_-T1cket_-abc";
inline const std::string company = "0123456789abcdef";
inline const std::string callbackAddress = "brindlow://signed-in?ticket=" + ticket + "&company=" + company;

}  // namespace brindlow::test
