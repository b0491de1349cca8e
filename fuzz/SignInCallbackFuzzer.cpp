#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "signin/SignIn.h"
#include "sim/SimPlatform.h"
#include "sim/TestSettings.h"
#include "site/Classification.h"

namespace {

using namespace brindlow;

// The main web view and window as the sign-in sees them; every load and every redeem is counted.
class CountingShell final : public SignIn::Shell {
public:
    CountingShell(sim::SimWebView& view, Window& window) : view_(view), window_(window) {}
    Window* mainWindow() const override { return &window_; }
    void showWindow() override {}
    std::optional<Url> shownAddress() const override { return view_.url(); }
    void loadInMainView(const WebRequest& request) override {
        loads.push_back(request);
        view_.load(request);
    }
    void showInMainView(const std::string& html) override { view_.loadHTMLString(html); }
    void reloadMainView() override { view_.reload(); }
    void stopMainView() override { view_.stopLoading(); }
    // Every redeem ends the calls first.
    void closeCalls() override { ++redeems; }
    bool restart() override { return false; }
    bool canRestart() const override { return false; }

    std::vector<WebRequest> loads;
    int redeems = 0;

private:
    sim::SimWebView& view_;
    Window& window_;
};

class Session {
public:
    Session() {
        page_ = sim_.engine.makeWebView(WebConfiguration{});
        view_ = sim_.engine.view(0);
        view_->show("https://app.example.com/");
        window_ = sim_.app.makeWindow(WindowSpec{}, *page_);
        shell_ = std::make_unique<CountingShell>(*view_, *window_);
        signIn_ = std::make_shared<SignIn>(sim_.platform, *shell_);
    }

    void startSignIn(std::string_view page) {
        const auto url = Url::parse(page.empty() ? "https://app.example.com/door/login" : page);
        if (!url) return;
        signIn_->signIn(*url);
        sim_.loop.runPosted();
        if (signIn_->pendingSignIn()) ++started_;
    }

    void connect(std::string_view page) {
        const auto url = Url::parse(page.empty() ? "https://acme.example.net/connect/abc" : page);
        if (url && isLocal(url) && connecting(*url)) signIn_->connect(*url);
    }

    void wait(std::string_view seconds) {
        double by = 0;
        std::from_chars(seconds.data(), seconds.data() + seconds.size(), by);
        if (by > 0 && by < 1e7) sim_.loop.advance(by);
    }

    // The system hands over these addresses at once.
    void open(const std::vector<Url>& urls) {
        const bool pending = signIn_->pendingSignIn().has_value();
        const std::string verifier = pending ? signIn_->pendingSignIn()->verifier.text() : std::string();
        const int redeemsBefore = shell_->redeems;
        const std::size_t loadsBefore = shell_->loads.size();
        signIn_->open(urls);
        sim_.loop.runPosted();

        // At most one redeem per pending sign-in, and it spends it.
        const int redeemed = shell_->redeems - redeemsBefore;
        FUZZ_CHECK(redeemed <= (pending ? 1 : 0));
        if (redeemed == 1) FUZZ_CHECK(!signIn_->pendingSignIn());
        FUZZ_CHECK(shell_->redeems <= started_);

        static const std::regex form("ticket=[A-Za-z0-9_-]{43}&verifier=([A-Za-z0-9_-]{43})");
        for (std::size_t i = loadsBefore; i < shell_->loads.size(); ++i) {
            const WebRequest& load = shell_->loads[i];
            if (load.method == "POST") {
                // The redeem: the pending verifier with a well-formed ticket, to the app's own site.
                std::smatch parts;
                FUZZ_CHECK(load.body && std::regex_match(*load.body, parts, form) && parts[1] == verifier);
                FUZZ_CHECK(isLocal(load.url) && load.url.path() == "/door/redeem");
            } else {
                // A connect callback leads only to a page of the home origin.
                FUZZ_CHECK(SiteDoor::isHome(load.url, settings().site));
            }
        }
    }

private:
    sim::SimPlatform sim_;
    std::unique_ptr<WebView> page_;
    sim::SimWebView* view_ = nullptr;
    std::unique_ptr<Window> window_;
    std::unique_ptr<CountingShell> shell_;
    std::shared_ptr<SignIn> signIn_;
    int started_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sim::installTestSettings();
    return 0;
}

// One line each: "sign-in [page]" starts a sign-in, "connect [page]" a connect flow, "wait <s>"
// moves the clock; any other line is an address handed over by the system, and the addresses of
// consecutive lines arrive together.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Session session;
    std::vector<Url> handed;
    const auto handOver = [&] {
        if (!handed.empty()) session.open(handed);
        handed.clear();
    };
    int commands = 0;
    for (const std::string_view line : fuzz::lines(std::string_view(reinterpret_cast<const char*>(data), size))) {
        if (++commands > 64) break;
        const auto space = line.find(' ');
        const std::string_view word = line.substr(0, space);
        const std::string_view argument = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        if (word == "sign-in") {
            handOver();
            session.startSignIn(argument);
        } else if (word == "connect") {
            handOver();
            session.connect(argument);
        } else if (word == "wait") {
            handOver();
            session.wait(argument);
        } else if (line.empty()) {
            handOver();
        } else if (auto url = Url::parse(line)) {
            handed.push_back(std::move(*url));
        }
    }
    handOver();
    return 0;
}
