/*
 * Builds the simulated shell around a sign-in and turns the tests' short calls into the events the
 * sign-in would receive. Helpers that start a sign-in or deliver a callback also run the posted
 * work, so a test sees the finished state when they return.
 */
#include "SignInHarness.h"

namespace brindlow::test {

void RecordingSignInShell::showWindow() {
    if (window) window->makeKeyAndOrderFront();
    sim_.app.activateIgnoringOtherApps();
}

SignInTest::SignInTest() {
    // The order matters: the window is made from the page, the shell refers to the view and points
    // to the window, and the sign-in is given the shell.
    page = sim.engine.makeWebView(WebConfiguration{});
    view().show("https://app.example.com/");
    mainWindow = sim.app.makeWindow(WindowSpec{}, *page);
    shell = std::make_unique<RecordingSignInShell>(sim, view());
    shell->window = mainWindow.get();
    signIn = std::make_shared<SignIn>(sim.platform, *shell);
}

void SignInTest::startSignIn(const std::string& address) {
    // The address must parse, as the result is dereferenced unchecked.
    signIn->signIn(*Url::parse(address));
    sim.loop.runPosted();
}

void SignInTest::callback(const std::vector<std::string>& urls) {
    std::vector<Url> parsed;
    for (const std::string& url : urls) parsed.push_back(*Url::parse(url));
    signIn->open(parsed);
    sim.loop.runPosted();
}

void SignInTest::signedIn(const std::string& extra) { callback(callbackAddress + extra); }

void SignInTest::waitingPageSays(const nlohmann::json& body) {
    signIn->waitingSays(ScriptMessage{"signIn", body, sim::mainFrame("", "")});
}

std::vector<std::string> SignInTest::opened() const {
    std::vector<std::string> urls;
    for (const Url& url : sim.opener.opened) urls.push_back(url.absoluteString());
    return urls;
}

std::vector<std::string> SignInTest::logged(const std::vector<std::string>& prefixes) const {
    std::vector<std::string> lines;
    for (const std::string& line : sim.log.entries)
        for (const std::string& prefix : prefixes)
            if (line.starts_with(prefix)) {
                lines.push_back(line);
                break;
            }
    return lines;
}

}  // namespace brindlow::test
