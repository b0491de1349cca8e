/*
 * Wires a real Poller to the simulated platform and gives the tests their steps. tick and answer
 * also run the work posted to the loop, so its effects are visible when they return; advance moves
 * the clock without polling.
 */
#include "PollingHarness.h"

#include "sim/TestSettings.h"

namespace brindlow::test {

// The client is made on first use and kept, so later calls return the same one.
HttpClient& RecordingPollerShell::http() {
    if (!client_) client_ = sim_.http.makeEphemeral();
    return *client_;
}

PollingTest::PollingTest() {
    sim::installTestSettings();
    page = sim.engine.makeWebView(WebConfiguration{});
    // view(0) and window(0) fetch the simulated objects by index, so each must follow the call
    // that makes it.
    view = sim.engine.view(0);
    mainWindow = sim.app.makeWindow(WindowSpec{}, *page);
    window = sim.app.window(0);
    shell = std::make_unique<RecordingPollerShell>(sim, *view);
    shell->window = mainWindow.get();
    poller = std::make_shared<Poller>(sim.platform, *shell);
    sim.notifications.setDelegate(poller);
}

PollingTest::~PollingTest() = default;

void PollingTest::show(const std::string& url) {
    if (url.empty())
        view->show(std::optional<Url>());
    else
        view->show(url);
}

void PollingTest::tick() {
    poller->tick();
    sim.loop.runPosted();
}

void PollingTest::answer(const std::string& prefix, HttpReply reply) {
    // On failure this leaves only the helper, without running the posted work, and the test
    // continues.
    ASSERT_TRUE(sim.http.answer(std::move(reply), prefix)) << "no request waits for " << prefix;
    sim.loop.runPosted();
}

void PollingTest::lookAt(bool on) {
    sim.app.active = on;
    window->visible = on;
}

void PollingTest::advance(Seconds by) { sim.loop.advance(by); }

std::vector<std::string> PollingTest::sent() const {
    std::vector<std::string> urls;
    for (const HttpRequest& request : sim.http.requests) urls.push_back(request.url.absoluteString());
    return urls;
}

HttpReply ok(const std::string& body) { return HttpReply{200, body, std::nullopt}; }

HttpReply status(int code, const std::string& body) { return HttpReply{code, body, std::nullopt}; }

}  // namespace brindlow::test
