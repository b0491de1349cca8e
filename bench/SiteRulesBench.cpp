/*
 * Times how fast addresses are parsed and how fast the navigation questions about them are
 * answered, over one fixed list of samples. One benchmark parses, one classifies addresses parsed
 * beforehand, and one does both, so the cost of each half can be set against the whole. Each walks
 * the same list in a circle, one address per iteration, and the two that classify install the
 * settings before their loop starts.
 */
#include <benchmark/benchmark.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/Url.h"
#include "site/Classification.h"

namespace brindlow {
namespace {

// Used both for the installed settings and for the site handed to classify, so the two agree.
constexpr const char* home = "https://app.example.com/";
constexpr const char* domain = "example.net";

// Roughly what one working day of navigation decisions looks like: mostly the app's own pages,
// some company pages in both forms, a few calls, sign-in and connect pages, outside links and junk.
const std::vector<std::string>& mix() {
    // Built once, on the first call; the benchmarks make that call before their loops, so building
    // the list is not timed.
    static const std::vector<std::string> addresses{
        "https://app.example.com/",
        "https://app.example.com/mail/inbox?folder=open&page=2",
        "https://app.example.com/chat/4411#latest",
        "https://app.example.com/customers/8823/timeline",
        "https://app.example.com/settings/notifications",
        "https://acme.example.net/",
        "https://acme.example.net/mail/7?tab=thread",
        "https://northwind-trading.example.net/a/chat/inbox",
        "https://example.net/acme/mail/7",
        "https://example.net/globex/customers/42",
        "https://example.net/mail/7",
        "https://acme.example.net/call/0123456789abcdef/room-1",
        "https://app.example.com/call/fedcba9876543210/standup/2",
        "https://example.net/door/login?company=0123456789abcdef",
        "https://app.example.com/door/login",
        "https://example.net/connect/slack?state=abc",
        "https://acme.example.net/a/mail/connect/google",
        "https://www.example.org/pricing",
        "http://news.example.com/2024/05/article.html",
        "https://files.example.com/invoices/march%202024.PDF",
        "mailto:support@example.org?subject=Hello",
        "tel:+15551234567",
        "javascript:void(0)",
        "not a url at all",
        "https://bad host.example.com/",
        "",
    };
    return addresses;
}

std::vector<std::optional<Url>> parsedMix() {
    std::vector<std::optional<Url>> parsed;
    // An address that does not parse stays in the list as an empty optional, which keeps the order
    // and length of mix() and lets classify meet failures too.
    for (const auto& text : mix()) parsed.push_back(Url::parse(text));
    return parsed;
}

void installBenchSettings() {
    installSettings(Settings{
        .site = *Url::parse(home),
        .appDomain = domain,
        .newestMac = *Url::parse("https://maker.example.org/download/mac.json"),
        .macDownload = *Url::parse("https://maker.example.org/download/Brindlow.dmg"),
        .attachments = "/tmp/Brindlow/Attachments",
        .appId = "bench.brindlow.Desktop",
        .keychainService = "bench.brindlow",
        .buildNumber = "",
    });
}

// Everything the navigation policy asks about one address.
void classify(const std::optional<Url>& url, const Url& site) {
    benchmark::DoNotOptimize(isLocal(url));
    benchmark::DoNotOptimize(SiteDoor::companyAddress(url, domain));
    benchmark::DoNotOptimize(SiteDoor::callPage(url, site, domain));
    benchmark::DoNotOptimize(SiteDoor::windowSignsIn(url, domain));
    benchmark::DoNotOptimize(SiteDoor::external(url));
    if (url) {
        // These two take a plain Url, so an unparsed address is asked five questions and a parsed
        // one seven.
        benchmark::DoNotOptimize(connecting(*url));
        benchmark::DoNotOptimize(SiteDoor::opensByItself(*url));
    }
}

// One address per iteration, so the reported time is the cost per address.
void parse(benchmark::State& state) {
    const auto& texts = mix();
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Url::parse(texts[next]));
        // Wraps at the end of the list: with 26 addresses, index 25 is followed by 0.
        next = (next + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(parse);

void classifyParsed(benchmark::State& state) {
    installBenchSettings();
    const Url site = *Url::parse(home);
    // Parsed ahead of the loop and passed by reference, so only the questions are timed.
    const auto urls = parsedMix();
    std::size_t next = 0;
    for (auto _ : state) {
        classify(urls[next], site);
        next = (next + 1) % urls.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(classifyParsed);

void parseAndClassify(benchmark::State& state) {
    installBenchSettings();
    const Url site = *Url::parse(home);
    const auto& texts = mix();
    std::size_t next = 0;
    for (auto _ : state) {
        // The parsed temporary lives until classify returns, so its destruction counts in the time
        // as well.
        classify(Url::parse(texts[next]), site);
        next = (next + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(parseAndClassify);

}  // namespace
}  // namespace brindlow
