#include <string>
#include <string_view>
#include <vector>

#include "app/AppDelegate.h"
#include "platform/Weakly.h"
#include "polling/SingleSiteReplies.h"
#include "site/Classification.h"
#include "site/CookieHeader.h"

namespace brindlow {

namespace {

constexpr Seconds checkTimeout = 60;
// The website check fetches the summary on its first run after a reset and every sixth after.
constexpr std::int64_t summaryEvery = 6;

// path appended to a site root, with the query items when there are any.
std::optional<Url> endpoint(const Url& base, std::string_view path, const std::vector<QueryItem>& query = {}) {
    auto url = Url::resolve(path, base);
    if (!url || query.empty()) return url;
    return url->withQueryItems(query);
}

std::string joined(const std::vector<std::int64_t>& ids) {
    std::string text;
    for (const std::int64_t id : ids) {
        if (!text.empty()) text += ',';
        text += std::to_string(id);
    }
    return text;
}

bool isStatus(const HttpReply& reply, int status) { return reply.status && *reply.status == status; }

}  // namespace

void AppDelegate::check() {
    if (checkingMail) return;
    const Url base = pollBase();
    checkingMail = true;
    const std::int64_t generation = pollGeneration;
    const auto url = endpoint(base, "api/new-mail", {{"after", std::to_string(after)}, {"wait", joined(wait)}});
    if (!url) {
        checkingMail = false;
        return;
    }
    fetch(*url, weakly(shared_from_this(),
                       [generation](AppDelegate& self, HttpReply reply) { self.mailReplied(generation, reply); }));
}

void AppDelegate::checkChat() {
    if (checkingChat) return;
    const Url base = pollBase();
    checkingChat = true;
    const std::int64_t generation = pollGeneration;
    std::vector<QueryItem> query;
    if (chatAfter) query.push_back({"after", std::to_string(*chatAfter)});
    const auto url = endpoint(base, "a/chat/api/news", query);
    if (!url) {
        checkingChat = false;
        return;
    }
    fetch(*url, weakly(shared_from_this(),
                       [generation](AppDelegate& self, HttpReply reply) { self.chatReplied(generation, reply); }));
}

void AppDelegate::checkWebsiteChats() {
    if (checkingWebsite) return;
    const Url base = pollBase();
    checkingWebsite = true;
    const std::int64_t generation = pollGeneration;
    const std::int64_t tickNumber = websiteTick++;
    const bool summaryDue = tickNumber % summaryEvery == 0;
    const auto url = endpoint(base, "a/customers/api/news");
    if (!url) {
        checkingWebsite = false;
        return;
    }
    fetch(*url, weakly(shared_from_this(), [generation, base, summaryDue](AppDelegate& self, HttpReply reply) {
              self.websiteReplied(generation, base, summaryDue, reply);
          }));
}

void AppDelegate::fetch(const Url& url, Once<void(HttpReply)> done) {
    // The cookies travel by hand, so the request may only go to the app's own sites.
    if (!isLocal(url)) {
        platform.mainQueue.post([done = std::move(done)]() mutable { done(HttpReply{}); });
        return;
    }
    platform.cookies.getAllCookies(weakly(
        shared_from_this(), [url, done = std::move(done)](AppDelegate& self, std::vector<Cookie> cookies) mutable {
            HttpRequest request{.url = url, .method = "GET", .headers = {}, .body = std::nullopt};
            request.timeout = checkTimeout;
            // A redirect would carry the hand-made Cookie header to wherever it points.
            request.followsRedirects = false;
            if (auto cookie = SiteDoor::cookieHeader(cookies, url, self.platform.clock.now()))
                request.headers.emplace_back("Cookie", std::move(*cookie));
            self.http().send(request, std::move(done));
        }));
}

void AppDelegate::mailReplied(std::int64_t generation, const HttpReply& reply) {
    if (generation != pollGeneration) {
        checkingMail = false;
        return;
    }
    if (isStatus(reply, 200) && reply.body) {
        if (const auto mail = readMailReply(*reply.body)) {
            announce(*mail);
            checkingMail = false;
            return;
        }
    }
    if (isStatus(reply, 401)) {
        signedOut();
        checkingMail = false;
        return;
    }
    mailCount = 0;
    updateBadge();
    checkingMail = false;
}

void AppDelegate::chatReplied(std::int64_t generation, const HttpReply& reply) {
    if (generation != pollGeneration) {
        checkingChat = false;
        return;
    }
    if (isStatus(reply, 200) && reply.body) {
        if (const auto chat = readChatReply(*reply.body)) {
            announceChat(*chat);
            checkingChat = false;
            return;
        }
    }
    if (isStatus(reply, 401)) {
        signedOut();
        checkingChat = false;
        return;
    }
    chatCount = 0;
    updateBadge();
    checkingChat = false;
}

void AppDelegate::websiteReplied(std::int64_t generation, const Url& base, bool summaryDue, const HttpReply& reply) {
    if (generation != pollGeneration) {
        checkingWebsite = false;
        return;
    }
    if (isStatus(reply, 200) && reply.body) {
        if (const auto website = readWebsiteReply(*reply.body)) announceWebsiteChats(*website);
    } else if (isStatus(reply, 401)) {
        checkingWebsite = false;
        signedOut();
        return;
    }
    const auto summary = summaryDue ? endpoint(base, "a/customers/api/summary") : std::nullopt;
    if (!summary) {
        checkingWebsite = false;
        return;
    }
    fetch(*summary, weakly(shared_from_this(), [generation](AppDelegate& self, HttpReply answer) {
              self.summaryReplied(generation, answer);
          }));
}

void AppDelegate::summaryReplied(std::int64_t generation, const HttpReply& reply) {
    if (generation == pollGeneration) {
        // A 401 here counts as an unusable summary, not as a sign-out.
        websiteCount = isStatus(reply, 200) && reply.body ? readSummaryBadge(*reply.body) : 0;
        updateBadge();
    }
    checkingWebsite = false;
}

}  // namespace brindlow
