#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/SimulatedShellTest.h"
#include "web/MailView.h"

namespace brindlow::test {

// What the main web view asks of the rest of the shell, recorded in order as "what argument".
class RecordingMailShell final : public MailView::Shell {
public:
    Window* mainWindow() const override { return window; }
    void openCall(const Url& url) override { said("openCall " + url.absoluteString()); }
    void closeCalls() override { said("closeCalls"); }
    void signIn(const Url& url) override { said("signIn " + url.absoluteString()); }
    void connect(const Url& url) override { said("connect " + url.absoluteString()); }
    void fetchAttachment(const Url& part) override { said("fetchAttachment " + part.absoluteString()); }
    void tookDownload(const std::shared_ptr<Download>& download) override {
        took.push_back(download);
        said("tookDownload");
    }
    void navigationStarted() override { said("navigationStarted"); }
    void waitingSays(const ScriptMessage& message) override { said("waitingSays " + message.body.dump()); }
    void mailSounded(const std::string& origin, const nlohmann::json& ids) override {
        said("mailSounded " + origin + " " + ids.dump());
    }
    void keyRequest(const ScriptMessage& message, ScriptReply reply) override {
        replies.push_back(std::move(reply));
        said("keyRequest " + message.body.dump());
    }

    Window* window = nullptr;
    std::vector<std::string> calls;
    std::vector<std::shared_ptr<Download>> took;
    std::vector<ScriptReply> replies;

private:
    void said(std::string call) { calls.push_back(std::move(call)); }
};

// The main web view on the simulated platform with its main window, as the launch makes them, and
// nothing else started: no page loaded, no timer running.
class MainView : public SimulatedShellTest {
protected:
    MainView();

    sim::SimWebView& page() { return view(); }
    // The address the main web view shows, as a test sets it.
    void show(const std::string& address) { page().show(address); }
    const std::vector<std::string>& calls() const { return shell.calls; }

    RecordingMailShell shell;
    std::shared_ptr<MailView> web;
    std::unique_ptr<Window> mainWindow;
};

}  // namespace brindlow::test
