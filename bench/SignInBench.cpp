#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "signin/SignIn.h"
#include "sim/SimPlatform.h"
#include "sim/TestSettings.h"

namespace brindlow {
namespace {

// The rest of the shell as the sign-in sees it: a simulated main view and window.
class ViewShell final : public SignIn::Shell {
public:
    ViewShell(sim::SimWebView& view, Window& window) : view_(view), window_(window) {}
    Window* mainWindow() const override { return &window_; }
    void showWindow() override { window_.makeKeyAndOrderFront(); }
    std::optional<Url> shownAddress() const override { return view_.url(); }
    void loadInMainView(const WebRequest& request) override { view_.load(request); }
    void showInMainView(const std::string& html) override { view_.loadHTMLString(html); }
    void reloadMainView() override {}
    void stopMainView() override {}
    void closeCalls() override {}
    bool restart() override { return false; }
    bool canRestart() const override { return false; }

private:
    sim::SimWebView& view_;
    Window& window_;
};

// The core's share of a redemption: from the callback handed over by the system to the redeem
// request handed to the main view (callback read, pending sign-in taken, company cookie set and its
// completion run, request built, watchdog started). The engine's share is measured on the real
// binary (bench/app/signin.py).
void CallbackToRedeemLoad(benchmark::State& state) {
    sim::installTestSettings();
    sim::SimPlatform sim;
    auto page = sim.engine.makeWebView(WebConfiguration{});
    sim::SimWebView& view = *sim.engine.view(0);
    auto window = sim.app.makeWindow(WindowSpec{}, *page);
    ViewShell shell(view, *window);
    auto signIn = std::make_shared<SignIn>(sim.platform, shell);
    const std::vector<Url> callback = {*Url::parse(
        "brindlow://signed-in?ticket=T1cket_-T1cket_-T1cket_-T1cket_-T1cket_-abc&company=0123456789abcdef")};
    const Url loginPage = *Url::parse("https://app.example.com/door/login");
    for (auto _ : state) {
        state.PauseTiming();
        // A sign-in waiting for the browser, started as the sign-in page would start it.
        signIn->signIn(loginPage);
        sim.loop.runPosted();
        view.loads.clear();
        sim.log.clear();
        sim.cookies.set.clear();
        state.ResumeTiming();
        signIn->open(callback);
        sim.loop.runPosted();
        benchmark::DoNotOptimize(view.loads.size());
    }
    if (view.loads.size() != 1) state.SkipWithError("the callback did not load the redeem request");
}
BENCHMARK(CallbackToRedeemLoad);

}  // namespace
}  // namespace brindlow
