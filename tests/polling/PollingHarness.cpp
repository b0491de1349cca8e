#include "PollingHarness.h"

#include "sim/TestSettings.h"

namespace brindlow::test {

PollingTest::PollingTest() {
    sim::installTestSettings();
    app = std::make_shared<AppDelegate>(sim.platform);
    auto page = sim.engine.makeWebView(WebConfiguration{});
    view = sim.engine.view(0);
    app->web = std::make_unique<MailView>(std::move(page), sim.pasteboard, app);
    app->window = sim.app.makeWindow(WindowSpec{}, *app->web);
    window = sim.app.window(0);
    sim.notifications.setDelegate(app);
}

PollingTest::~PollingTest() = default;

void PollingTest::show(const std::string& url) {
    if (url.empty())
        view->show(std::optional<Url>());
    else
        view->show(url);
}

void PollingTest::tick() {
    app->tick();
    sim.loop.runPosted();
}

void PollingTest::answer(const std::string& prefix, HttpReply reply) {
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
