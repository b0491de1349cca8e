#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "polling/Poller.h"
#include "sim/SimPlatform.h"

namespace brindlow::test {

// Addresses of the test settings (home https://app.example.com/, company-site domain example.net).
inline const std::string home = "https://app.example.com/";
inline const std::string notices = "https://example.net/api/notices";

// What the poller asks of the rest of the shell: the shown page and the scripts run in it are those
// of a simulated web view, the window a simulated window; where clicks lead is recorded.
class RecordingPollerShell final : public Poller::Shell {
public:
    RecordingPollerShell(sim::SimPlatform& sim, sim::SimWebView& view) : sim_(sim), view_(view) {}

    std::optional<Url> shownAddress() const override { return view_.url(); }
    Window* mainWindow() const override { return window; }
    void runInPage(const std::string& script) override { view_.evaluateJavaScript(script); }
    HttpClient& http() override;
    void go(const std::string& hash) override { clicks.push_back("go " + hash); }
    void open(const std::string& path) override { clicks.push_back("open " + path); }
    void open(const std::string& path, const std::string& company) override {
        clicks.push_back("open " + path + " in " + company);
    }

    Window* window = nullptr;
    std::vector<std::string> clicks;

private:
    sim::SimPlatform& sim_;
    sim::SimWebView& view_;
    std::unique_ptr<HttpClient> client_;
};

// The poller on the simulated platform with a main web view and window, as the launch leaves them,
// with no timer running: the tests call tick() themselves.
class PollingTest : public ::testing::Test {
protected:
    PollingTest();
    ~PollingTest() override;

    // The page the main web view shows; an empty text shows nothing.
    void show(const std::string& url);
    // One pass of the poll loop, with the cookie reads it starts.
    void tick();
    // Answers the oldest waiting request whose address starts with `prefix` and runs its handling.
    void answer(const std::string& prefix, HttpReply reply);
    // The application frontmost with its window visible, or neither.
    void lookAt(bool on);
    // Moves the virtual clock forward.
    void advance(Seconds by);

    // Addresses of the requests sent so far, in order.
    std::vector<std::string> sent() const;
    const HttpRequest& lastRequest() const { return sim.http.requests.back(); }
    std::vector<std::string> scripts() const { return view->scripts; }
    const std::vector<NotificationRequest>& posted() const { return sim.notifications.added; }

    sim::SimPlatform sim;
    std::unique_ptr<WebView> page;
    std::unique_ptr<Window> mainWindow;
    sim::SimWebView* view = nullptr;
    sim::SimWindow* window = nullptr;
    std::unique_ptr<RecordingPollerShell> shell;
    std::shared_ptr<Poller> poller;
};

HttpReply ok(const std::string& body);
HttpReply status(int code, const std::string& body = "{}");

}  // namespace brindlow::test
