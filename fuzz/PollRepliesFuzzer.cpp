#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "polling/Poller.h"
#include "sim/SimPlatform.h"
#include "sim/TestSettings.h"
#include "site/Classification.h"

namespace {

using namespace brindlow;

// The most website-chat ids a company record keeps beyond those its latest reply listed.
constexpr std::size_t websiteSeenKept = 500;
// The most notice keys a site remembers beyond those of its latest reply.
constexpr std::size_t noticeKeysKept = 10'000;
// The most waiting mail ids a request sends back per site or company.
constexpr std::size_t waitSent = 200;
// Rounds of the poll loop one input plays at most.
constexpr int mostRounds = 64;

class PollerShell final : public Poller::Shell {
public:
    PollerShell(sim::SimPlatform& sim, sim::SimWebView& view, Window& window)
        : client_(sim.http.makeEphemeral()), view_(view), window_(window) {}
    std::optional<Url> shownAddress() const override { return view_.url(); }
    Window* mainWindow() const override { return &window_; }
    void runInPage(const std::string& script) override { view_.evaluateJavaScript(script); }
    HttpClient& http() override { return *client_; }
    void go(const std::string&) override {}
    void open(const std::string&) override {}
    void open(const std::string&, const std::string&) override {}

private:
    std::unique_ptr<HttpClient> client_;
    sim::SimWebView& view_;
    Window& window_;
};

// One scripted reply: "#<status>" on its first line, or 200 without one.
HttpReply reply(std::string_view chunk) {
    int status = 200;
    if (chunk.starts_with('#')) {
        const auto end = chunk.find('\n');
        const std::string_view code = chunk.substr(1, end == std::string_view::npos ? end : end - 1);
        std::from_chars(code.data(), code.data() + code.size(), status);
        chunk = end == std::string_view::npos ? std::string_view() : chunk.substr(end + 1);
    }
    return HttpReply{status, std::string(chunk), std::nullopt};
}

std::vector<std::string_view> chunks(std::string_view text) {
    constexpr std::string_view separator = "\n====\n";
    std::vector<std::string_view> pieces;
    while (true) {
        const auto end = text.find(separator);
        pieces.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return pieces;
        text.remove_prefix(end + separator.size());
    }
}

// The items a reply lists, each of which may become at most one notification.
std::size_t singleSiteItems(std::string_view endpoint, const HttpReply& answer) {
    if (answer.status != 200 || !answer.body) return 0;
    const std::string& body = *answer.body;
    if (endpoint == "api/new-mail") {
        const auto mail = readMailReply(body);
        return mail ? mail->items.size() + mail->notices.size() : 0;
    }
    if (endpoint == "a/chat/api/news") {
        const auto chat = readChatReply(body);
        return chat ? chat->items.size() : 0;
    }
    if (endpoint == "a/customers/api/news") {
        const auto website = readWebsiteReply(body);
        return website ? website->items.size() : 0;
    }
    return 0;
}

struct AcrossRead {
    std::size_t items = 0;
    // Per company id, the website-chat ids of the last section that lists them.
    std::map<std::string, std::set<std::string>> websiteListed;
};

AcrossRead acrossItems(const HttpReply& answer) {
    AcrossRead read;
    if (answer.status != 200 || !answer.body) return read;
    const auto notices = readNoticesReply(*answer.body);
    if (!notices) return read;
    for (const CompanyEntry& entry : notices->companies) {
        if (entry.chat) read.items += entry.chat->items.size();
        if (entry.mail) read.items += entry.mail->items.size() + entry.mail->notices.size();
        if (entry.website) read.items += entry.website->items.size();
        // The entries the poller takes in, as it picks them.
        const bool taken = entry.id && entry.host && SiteDoor::validName(*entry.host) && entry.state == "ok";
        if (taken && entry.website && entry.website->state == "ok") {
            std::set<std::string> ids;
            for (const WebsiteItem& item : entry.website->items) ids.insert(item.id);
            read.websiteListed[*entry.id] = std::move(ids);
        }
    }
    return read;
}

class Session {
public:
    explicit Session(bool across) {
        page_ = sim_.engine.makeWebView(WebConfiguration{});
        view_ = sim_.engine.view(0);
        view_->show(across ? "https://acme.example.net/mail/" : "https://app.example.com/");
        window_ = sim_.app.makeWindow(WindowSpec{}, *page_);
        shell_ = std::make_unique<PollerShell>(sim_, *view_, *window_);
        poller_ = std::make_shared<Poller>(sim_.platform, *shell_);
        sim_.notifications.setDelegate(poller_);
    }

    // One pass of the poll loop in single-site mode; false once the replies are used up.
    bool singleSiteRound(const std::vector<std::string_view>& replies, std::size_t& next) {
        poller_->tick();
        sim_.loop.runPosted();
        checkWaitSent();
        std::size_t items = 0;
        const std::size_t before = shown();
        for (const std::string_view endpoint : {"api/new-mail", "a/chat/api/news", "a/customers/api/news",
                                                "a/customers/api/summary"}) {
            if (next >= replies.size()) return false;
            HttpReply answer = reply(replies[next]);
            const std::size_t listed = singleSiteItems(endpoint, answer);
            noteListed(endpoint, answer);
            if (!sim_.http.answer(std::move(answer), "https://app.example.com/" + std::string(endpoint))) continue;
            ++next;
            items += listed;
            sim_.loop.runPosted();
        }
        // Notifications never outnumber the items the replies listed.
        FUZZ_CHECK(shown() - before <= items);
        // The seen sets keep what the latest replies listed, and few others.
        if (poller_->singleSite().websiteSeen) {
            FUZZ_CHECK(poller_->singleSite().websiteSeen->size() <= websiteSeenKept + latestWebsite_.size());
            for (const std::string& id : latestWebsite_) FUZZ_CHECK(poller_->singleSite().websiteSeen->contains(id));
        }
        FUZZ_CHECK(poller_->singleSite().told.size() <= noticeKeysKept + latestNoticeKeys_);
        return true;
    }

    bool acrossRound(const std::vector<std::string_view>& replies, std::size_t& next) {
        poller_->tick();
        sim_.loop.runPosted();
        if (next >= replies.size()) return false;
        // The request sends at most the newest 200 waiting mail ids of each company.
        if (!sim_.http.requests.empty() && sim_.http.requests.back().body) {
            const auto sent = nlohmann::json::parse(*sim_.http.requests.back().body, nullptr, false);
            FUZZ_CHECK(sent.is_object() && sent.contains("after"));
            for (const auto& [id, cursors] : sent["after"].items())
                FUZZ_CHECK(!cursors.contains("wait") || cursors["wait"].size() <= waitSent);
        }
        HttpReply answer = reply(replies[next++]);
        const AcrossRead read = acrossItems(answer);
        const std::size_t before = shown();
        if (!sim_.http.answer(std::move(answer), "https://example.net/api/notices")) return false;
        sim_.loop.runPosted();
        FUZZ_CHECK(shown() - before <= read.items);
        // A record's seen set changes only with a section that lists website chats; it keeps every
        // id of the latest such section, and few others.
        for (const auto& [id, ids] : read.websiteListed) websiteListed_[id] = ids;
        for (const auto& [id, company] : poller_->acrossState().across) {
            if (!company.websiteSeen) continue;
            const auto listed = websiteListed_.find(id);
            if (listed == websiteListed_.end()) continue;
            FUZZ_CHECK(company.websiteSeen->size() <= std::max(websiteSeenKept, listed->second.size()));
            for (const std::string& chat : listed->second) FUZZ_CHECK(company.websiteSeen->contains(chat));
        }
        return true;
    }

private:
    // The mail check sends back at most the newest 200 waiting ids.
    void checkWaitSent() const {
        for (const HttpRequest& request : sim_.http.requests) {
            if (!request.url.absoluteString().starts_with("https://app.example.com/api/new-mail")) continue;
            for (const QueryItem& item : request.url.queryItems().value_or(std::vector<QueryItem>{})) {
                if (item.name != "wait" || !item.value || item.value->empty()) continue;
                FUZZ_CHECK(static_cast<std::size_t>(std::count(item.value->begin(), item.value->end(), ',')) + 1 <= waitSent);
            }
        }
    }

    void noteListed(std::string_view endpoint, const HttpReply& answer) {
        if (answer.status != 200 || !answer.body) return;
        if (endpoint == "a/customers/api/news") {
            if (const auto website = readWebsiteReply(*answer.body)) {
                latestWebsite_.clear();
                for (const WebsiteItem& item : website->items) latestWebsite_.insert(item.id);
            }
        } else if (endpoint == "api/new-mail") {
            if (const auto mail = readMailReply(*answer.body)) latestNoticeKeys_ = mail->notices.size();
        }
    }

    std::size_t shown() const { return sim_.notifications.added.size() + sim_.notifications.suppressed.size(); }

    sim::SimPlatform sim_;
    std::unique_ptr<WebView> page_;
    sim::SimWebView* view_ = nullptr;
    std::unique_ptr<Window> window_;
    std::unique_ptr<PollerShell> shell_;
    std::shared_ptr<Poller> poller_;
    // Per company id, the website-chat ids of the latest section that listed them.
    std::map<std::string, std::set<std::string>> websiteListed_;
    // Single site: the website-chat ids and the number of notices of the latest replies read.
    std::set<std::string> latestWebsite_;
    std::size_t latestNoticeKeys_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sim::installTestSettings();
    return 0;
}

// The first line names the mode ("across" for every company at once, anything else the single
// site); the replies follow, separated by lines of "====", each optionally led by "#<status>".
// Single-site rounds answer the mail, chat, website-chat and (when asked) summary checks in turn.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto firstLine = text.find('\n');
    const bool across = text.substr(0, firstLine).starts_with("across");
    text = firstLine == std::string_view::npos ? std::string_view() : text.substr(firstLine + 1);
    const std::vector<std::string_view> replies = chunks(text);

    Session session(across);
    std::size_t next = 0;
    for (int round = 0; round < mostRounds; ++round) {
        const bool more = across ? session.acrossRound(replies, next) : session.singleSiteRound(replies, next);
        if (!more) break;
    }
    return 0;
}
