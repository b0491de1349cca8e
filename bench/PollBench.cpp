#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "downloads/Downloads.h"
#include "polling/NoticesReply.h"
#include "polling/NoticesRequest.h"
#include "polling/Poller.h"
#include "sim/SimDownload.h"
#include "sim/SimPlatform.h"
#include "sim/TestSettings.h"

// Every allocation of this binary's main thread is counted, so a pass can report how many it
// makes. The passes run on that thread; plain thread-local counters keep the counting itself from
// weighing on the figures, as two locked increments per allocation did.
namespace {
thread_local std::uint64_t allocations = 0;
thread_local std::uint64_t allocatedBytes = 0;

void* counted(std::size_t size) {
    ++allocations;
    allocatedBytes += size;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace brindlow {
namespace {

// Takes notifications without recording them, so the figures are the core's alone.
class QuietCentre final : public NotificationCentre {
public:
    void setDelegate(std::weak_ptr<NotificationDelegate>) override {}
    void requestAuthorization(std::uint32_t, Once<void(bool)>) override {}
    void getSettings(Once<void(NotificationSettings)>) override {}
    void add(const NotificationRequest&, Once<void(bool)>) override { ++posted; }
    bool hasSettingsPanel() const override { return false; }
    void openSettingsPanel() override {}
    std::uint64_t posted = 0;
};

// The rest of the shell as the poller sees it: a company page shown, the window away, scripts run
// in a simulated page.
class PageShell final : public Poller::Shell {
public:
    PageShell(sim::SimWebView& view, HttpClient& http) : view_(view), http_(http) {}
    std::optional<Url> shownAddress() const override { return view_.url(); }
    Window* mainWindow() const override { return nullptr; }
    void runInPage(const std::string& script) override { view_.evaluateJavaScript(script); }
    HttpClient& http() override { return http_; }
    void go(const std::string&) override {}
    void open(const std::string&) override {}
    void open(const std::string&, const std::string&) override {}

private:
    sim::SimWebView& view_;
    HttpClient& http_;
};

// The poller on the simulated platform, showing a company page and looking away, so every
// notification is posted and reported to the page.
struct Bench {
    Bench() {
        sim::installTestSettings();
        view->show("https://acme.example.net/mail/");
        poller = std::make_shared<Poller>(platform, shell);
    }
    // The first tick on a company page takes the poller into multi-company mode; its own notices
    // request stays unanswered, the passes hand their replies in directly.
    void pollAcross() {
        poller->tick();
        sim.loop.runPosted();
    }
    // The simulation records calls; forget them between passes so memory stays flat.
    void forget() {
        sim.log.clear();
        view->scripts.clear();
        sim.opener.openedFiles.clear();
        sim.opener.revealed.clear();
    }

    sim::SimPlatform sim;
    QuietCentre centre;
    Platform platform{sim.loop,   sim.loop,    sim.loop,   sim.app,     sim.engine, sim.cookies,
                      sim.http,   centre,      sim.defaults, sim.opener, sim.pasteboard, sim.files,
                      sim.process, sim.loginItem, sim.keepAwake, sim.random, sim.crypto, sim.keystore,
                      sim.deviceKeys, sim.background, sim.ownerConfirmation};
    std::unique_ptr<WebView> page = sim.engine.makeWebView(WebConfiguration{});
    sim::SimWebView* view = sim.engine.view(0);
    std::unique_ptr<HttpClient> http = sim.http.makeEphemeral();
    PageShell shell{*view, *http};
    std::shared_ptr<Poller> poller;
};

// What a quiet tick looks like: counts, cursors, a wait list, notices and open chats already known.
const std::string quietMail =
    R"({"count":3,"next":5120,"wait":[5101,5107,5113,5118],)"
    R"("notices":[{"key":"n-1","title":"Follow up","hash":"#/drafts/1"},{"key":"n-2"}],"items":[]})";
const std::string quietChat = R"({"badge":2,"next":880,"items":[]})";
const std::string quietWebsite = R"({"items":[{"id":"w-1","tag":"t-1","title":"A visitor","path":"/customers/#/c/1"},)"
                                 R"({"id":"w-2","tag":"t-2","title":"Jo","path":"/customers/#/c/2"},)"
                                 R"({"id":"w-3","tag":"t-3"}]})";
const std::string summary = R"({"badge":3})";

// One company entry of a notices reply, compact as a server sends it; with `news`, one chat message
// is new on every pass.
// Built by appending: GCC 12 at -O3 warns falsely about literal + string concatenations.
std::string entry(int company, std::int64_t pass, bool news) {
    const std::string number = std::to_string(company);
    std::string text = R"({"id":"c)";
    text += number;
    text += R"(","host":"company-)";
    text += number;
    text += R"(","name":"Company )";
    text += number;
    text += R"(","state":"ok","chat":{"state":"ok","badge":1,"next":40,"items":[)";
    if (news) {
        text += R"({"tag":"m)";
        text += std::to_string(pass);
        text += R"(","title":"Jo","subtitle":"Re: offer","body":"Thanks!","path":"/chat/5"})";
    }
    text += R"(]},"mail":{"state":"ok","count":2,"next":900,"wait":[880,884,890],)"
            R"("notices":[{"key":"k1"},{"key":"k2"}],"items":[]},)"
            R"("website":{"state":"ok","badge":1,"items":[{"id":"w1","tag":"t1"},{"id":"w2","tag":"t2"}]}})";
    return text;
}

std::string noticesReply(int companies, std::int64_t pass, bool news) {
    std::string body = R"({"label":true,"companies":[)";
    for (int company = 0; company < companies; ++company) {
        if (company > 0) body += ",";
        body += entry(company, pass, news);
    }
    body += "]}";
    return body;
}

void reportPerPass(benchmark::State& state, std::uint64_t allocationsBefore, std::uint64_t bytesBefore) {
    state.counters["allocs/pass"] = benchmark::Counter(static_cast<double>(allocations - allocationsBefore),
                                                       benchmark::Counter::kAvgIterations);
    state.counters["bytes/pass"] = benchmark::Counter(static_cast<double>(allocatedBytes - bytesBefore),
                                                      benchmark::Counter::kAvgIterations);
}

// Single-site mode: the replies of the three checks and the summary, each parsed, announced and
// summed into the badge.
void BM_SingleSitePass(benchmark::State& state) {
    Bench shell;
    const HttpReply mail{200, quietMail, std::nullopt};
    const HttpReply chat{200, quietChat, std::nullopt};
    const HttpReply website{200, quietWebsite, std::nullopt};
    const HttpReply badge{200, summary, std::nullopt};
    Poller& app = *shell.poller;
    for (int priming = 0; priming < 2; ++priming) {
        app.countReplied(Poller::CountedCheck::mail, app.singleSite().pollGeneration, mail);
        app.countReplied(Poller::CountedCheck::chat, app.singleSite().pollGeneration, chat);
        app.websiteReplied(app.singleSite().pollGeneration, app.singleSite().polling, false, website);
    }
    const std::uint64_t allocationsBefore = allocations;
    const std::uint64_t bytesBefore = allocatedBytes;
    for (auto _ : state) {
        app.countReplied(Poller::CountedCheck::mail, app.singleSite().pollGeneration, mail);
        app.countReplied(Poller::CountedCheck::chat, app.singleSite().pollGeneration, chat);
        app.websiteReplied(app.singleSite().pollGeneration, app.singleSite().polling, false, website);
        app.summaryReplied(app.singleSite().pollGeneration, badge);
        shell.forget();
    }
    reportPerPass(state, allocationsBefore, bytesBefore);
}
BENCHMARK(BM_SingleSitePass);

// Multi-company mode: the notices request body, then the reply parsed, merged into the records,
// announced and summed into the badge. Replies are made ahead, outside the timing.
void acrossPass(benchmark::State& state, bool news) {
    Bench shell;
    Poller& app = *shell.poller;
    shell.pollAcross();
    const int companies = static_cast<int>(state.range(0));
    constexpr std::int64_t prepared = 64;
    std::vector<HttpReply> replies;
    for (std::int64_t pass = 0; pass < prepared; ++pass)
        replies.push_back(HttpReply{200, noticesReply(companies, pass, news), std::nullopt});
    app.acrossReplied(app.acrossState().acrossGeneration, HttpReply{200, noticesReply(companies, -1, false), std::nullopt});
    app.acrossReplied(app.acrossState().acrossGeneration, HttpReply{200, noticesReply(companies, -1, false), std::nullopt});

    const std::uint64_t allocationsBefore = allocations;
    const std::uint64_t bytesBefore = allocatedBytes;
    const std::uint64_t postedBefore = shell.centre.posted;
    std::size_t pass = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(noticesBody(app.acrossState().across));
        app.acrossReplied(app.acrossState().acrossGeneration, replies[pass++ % replies.size()]);
        shell.forget();
    }
    reportPerPass(state, allocationsBefore, bytesBefore);
    state.counters["notifications/pass"] = benchmark::Counter(static_cast<double>(shell.centre.posted - postedBefore),
                                                              benchmark::Counter::kAvgIterations);
    state.counters["companies"] = companies;
}

void BM_MultiCompanyQuietPass(benchmark::State& state) { acrossPass(state, false); }
void BM_MultiCompanyPassWithNews(benchmark::State& state) { acrossPass(state, true); }
BENCHMARK(BM_MultiCompanyQuietPass)->Arg(1)->Arg(10)->Arg(50)->Arg(100);
BENCHMARK(BM_MultiCompanyPassWithNews)->Arg(1)->Arg(10)->Arg(50)->Arg(100);

// The two halves of a quiet multi-company pass on their own: reading the reply, writing the body.
void BM_NoticesReplyRead(benchmark::State& state) {
    const std::string body = noticesReply(static_cast<int>(state.range(0)), 0, false);
    const std::uint64_t allocationsBefore = allocations;
    const std::uint64_t bytesBefore = allocatedBytes;
    for (auto _ : state) benchmark::DoNotOptimize(readNoticesReply(body));
    reportPerPass(state, allocationsBefore, bytesBefore);
}
BENCHMARK(BM_NoticesReplyRead)->Arg(50);

void BM_NoticesBody(benchmark::State& state) {
    Bench shell;
    Poller& app = *shell.poller;
    shell.pollAcross();
    const std::string reply = noticesReply(static_cast<int>(state.range(0)), 0, false);
    app.acrossReplied(app.acrossState().acrossGeneration, HttpReply{200, reply, std::nullopt});
    const std::uint64_t allocationsBefore = allocations;
    const std::uint64_t bytesBefore = allocatedBytes;
    for (auto _ : state) benchmark::DoNotOptimize(noticesBody(app.acrossState().across));
    reportPerPass(state, allocationsBefore, bytesBefore);
}
BENCHMARK(BM_NoticesBody)->Arg(50);

void BM_AnnounceAcross(benchmark::State& state) {
    Bench shell;
    Poller& app = *shell.poller;
    shell.pollAcross();
    const auto reply = readNoticesReply(noticesReply(static_cast<int>(state.range(0)), 0, false));
    app.announceAcross(reply->companies);
    const std::uint64_t allocationsBefore = allocations;
    const std::uint64_t bytesBefore = allocatedBytes;
    for (auto _ : state) {
        app.announceAcross(reply->companies);
        shell.forget();
    }
    reportPerPass(state, allocationsBefore, bytesBefore);
}
BENCHMARK(BM_AnnounceAcross)->Arg(50);

// A working day on virtual time: eight hours of 5-second passes at 50 companies, with news on every
// pass (a chat message everywhere, new mail now and then, website chats that open and close, a
// scheduled-email notice now and then, the page reporting the mail it sounded). Prints, hour by
// hour, the size of every container that grows with what the server sends, and the allocations per
// pass, so growth shows as a trend instead of hiding in one figure.
// The main view as the downloads see it: every download starts at once.
class StartingShell final : public Downloads::Shell {
public:
    void startDownload(const WebRequest& request, Once<void(std::shared_ptr<Download>)> started) override {
        last = sim::SimDownload::make(request.url);
        started(last);
    }
    void runInPage(const std::string&) override {}
    std::shared_ptr<sim::SimDownload> last;
};

// Five minutes' downloads: two attachments that land and open, one that fails, and a plain
// download that stays.
void downloadSome(Downloads& downloads, StartingShell& shell, std::int64_t pass) {
    const std::string part = "https://company-1.example.net/mail/" + std::to_string(pass) + "/part/";
    for (const std::string name : {"notes.pdf", "scan.jpg", "quote.pdf"}) {
        downloads.fetch(*Url::parse(part + name));
        const auto download = shell.last;
        download->askDestination(name);
        download->total = 1000;
        download->fraction = 1;
        if (name == "quote.pdf")
            download->fail();
        else
            download->finish();
    }
    const auto plain = sim::SimDownload::make(Url::parse("https://company-1.example.net/files/report.csv"));
    downloads.took(plain);
    plain->askDestination("report.csv");
    plain->finish();
}

std::size_t downloadEntries(const Downloads& downloads) {
    return downloads.held() + downloads.fetchingCount();
}

std::string soakEntry(int company, std::int64_t pass) {
    const std::string number = std::to_string(company);
    std::string text = R"({"id":"c)" + number + R"(","host":"company-)" + number + R"(","name":"Company )" + number +
                       R"(","state":"ok","chat":{"state":"ok","badge":1,"next":)" + std::to_string(pass + 1) +
                       R"(,"items":[{"tag":"m)" + std::to_string(pass) + R"(","title":"Jo"}]},"mail":{"state":"ok","count":2,"next":)" +
                       std::to_string(1000 + pass) + R"(,"wait":[880,884],"notices":[)";
    // A notice for a scheduled email comes due every five minutes and stays listed for ten.
    for (std::int64_t due = pass / 60; due >= 0 && due > pass / 60 - 2; --due)
        text += std::string(due == pass / 60 ? "" : ",") + R"({"key":"n)" + std::to_string(due) + R"("})";
    text += R"(],"items":[)";
    if (pass % 12 == 0) text += R"({"id":)" + std::to_string(100000 + pass) + R"(,"who":"Sam","subject":"Hello"})";
    text += R"(]},"website":{"state":"ok","badge":3,"items":[)";
    // Five visitors chat at a time; one leaves and another comes every minute.
    for (std::int64_t visitor = pass / 12; visitor < pass / 12 + 5; ++visitor)
        text += std::string(visitor == pass / 12 ? "" : ",") + R"({"id":"w)" + std::to_string(visitor) + R"(","tag":"t)" +
                std::to_string(visitor) + R"("})";
    text += "]}}";
    return text;
}

void BM_EightVirtualHoursAt50Companies(benchmark::State& state) {
    constexpr int companies = 50;
    constexpr std::int64_t passesPerHour = 720;
    for (auto _ : state) {
        Bench shell;
        Poller& app = *shell.poller;
        shell.pollAcross();
        StartingShell mainView;
        const auto downloads = std::make_shared<Downloads>(shell.platform, mainView);
        std::printf("%5s %8s %8s %10s %7s %9s %12s %11s\n", "hour", "across", "told", "websiteSeen", "heard",
                    "downloads", "allocs/pass", "bytes/pass");
        for (int hour = 1; hour <= 8; ++hour) {
            const std::uint64_t allocationsBefore = allocations;
            const std::uint64_t bytesBefore = allocatedBytes;
            for (std::int64_t step = 0; step < passesPerHour; ++step) {
                const std::int64_t pass = (hour - 1) * passesPerHour + step;
                std::string body = R"({"label":true,"companies":[)";
                for (int company = 0; company < companies; ++company) {
                    if (company > 0) body += ',';
                    body += soakEntry(company, pass);
                }
                body += "]}";
                benchmark::DoNotOptimize(noticesBody(app.acrossState().across));
                app.acrossReplied(app.acrossState().acrossGeneration, HttpReply{200, std::move(body), std::nullopt});
                if (pass % 12 == 0)
                    app.heardMail("company-" + std::to_string(pass % companies) + ".example.net",
                                  nlohmann::json::array({100000 + pass}));
                if (pass % 60 == 0) downloadSome(*downloads, mainView, pass);
                shell.sim.loop.advance(5);
                shell.forget();
            }
            std::size_t told = 0;
            std::size_t seen = 0;
            for (const auto& [id, company] : app.acrossState().across) {
                told += company.told.size();
                seen += company.websiteSeen ? company.websiteSeen->size() : 0;
            }
            std::size_t heard = 0;
            for (const auto& [host, list] : app.heard()) heard += list.size();
            std::printf("%5d %8zu %8zu %10zu %7zu %9zu %12.0f %11.0f\n", hour, app.acrossState().across.size(), told, seen, heard,
                        downloadEntries(*downloads),
                        static_cast<double>(allocations - allocationsBefore) / passesPerHour,
                        static_cast<double>(allocatedBytes - bytesBefore) / passesPerHour);
            state.counters["told"] = static_cast<double>(told);
            state.counters["websiteSeen"] = static_cast<double>(seen);
            state.counters["heard"] = static_cast<double>(heard);
            state.counters["downloads"] = static_cast<double>(downloadEntries(*downloads));
        }
    }
}
BENCHMARK(BM_EightVirtualHoursAt50Companies)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace brindlow
