#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Weakly.h"
#include "polling/Poller.h"
#include "polling/WaitSent.h"

namespace brindlow {

namespace {

// The website check fetches the summary on its first run after a reset and every sixth after.
constexpr std::int64_t summaryEvery = 6;

// path appended to a site root, with the query items when there are any.
std::optional<Url> endpoint(const Url& base, std::string_view path, const std::vector<QueryItem>& query = {}) {
    auto url = Url::resolve(path, base);
    if (!url || query.empty()) return url;
    return url->withQueryItems(query);
}

std::string joined(std::span<const std::int64_t> ids) {
    std::string text;
    for (const std::int64_t id : ids) {
        if (!text.empty()) text += ',';
        text += std::to_string(id);
    }
    return text;
}

bool isStatus(const HttpReply& reply, int status) { return reply.status && *reply.status == status; }

}  // namespace

void Poller::check() {
    if (single_.checkingMail) return;
    const Url base = pollBase();
    const auto url =
        endpoint(base, "api/new-mail", {{"after", std::to_string(single_.after)}, {"wait", joined(waitToSend(single_.wait))}});
    if (!url) return;
    single_.checkingMail = true;
    fetch(*url, weakly(shared_from_this(), [generation = single_.pollGeneration](Poller& self, HttpReply reply) {
              self.countReplied(CountedCheck::mail, generation, reply);
          }));
}

void Poller::checkChat() {
    if (single_.checkingChat) return;
    const Url base = pollBase();
    std::vector<QueryItem> query;
    if (single_.chatAfter) query.push_back({"after", std::to_string(*single_.chatAfter)});
    const auto url = endpoint(base, "a/chat/api/news", query);
    if (!url) return;
    single_.checkingChat = true;
    fetch(*url, weakly(shared_from_this(), [generation = single_.pollGeneration](Poller& self, HttpReply reply) {
              self.countReplied(CountedCheck::chat, generation, reply);
          }));
}

void Poller::checkWebsiteChats() {
    if (single_.checkingWebsite) return;
    const Url base = pollBase();
    const auto url = endpoint(base, "a/customers/api/news");
    if (!url) return;
    single_.checkingWebsite = true;
    const bool summaryDue = single_.websiteTick++ % summaryEvery == 0;
    fetch(*url, weakly(shared_from_this(), [generation = single_.pollGeneration, base, summaryDue](Poller& self, HttpReply reply) {
              self.websiteReplied(generation, base, summaryDue, reply);
          }));
}

void Poller::countReplied(CountedCheck check, std::int64_t generation, const HttpReply& reply) {
    const bool mail = check == CountedCheck::mail;
    (mail ? single_.checkingMail : single_.checkingChat) = false;
    if (generation != single_.pollGeneration) return;
    if (isStatus(reply, 200) && reply.body && announceReply(check, *reply.body)) return;
    if (isStatus(reply, 401)) {
        signedOut();
        return;
    }
    (mail ? single_.mailCount : single_.chatCount) = 0;
    updateBadge();
}

bool Poller::announceReply(CountedCheck check, const std::string& body) {
    if (check == CountedCheck::mail) {
        const auto mail = readMailReply(body);
        if (mail) announce(*mail);
        return mail.has_value();
    }
    const auto chat = readChatReply(body);
    if (chat) announceChat(*chat);
    return chat.has_value();
}

// The website check stays in flight until its summary, when one is due, has answered too.
void Poller::websiteReplied(std::int64_t generation, const Url& base, bool summaryDue, const HttpReply& reply) {
    const auto summary = summaryDue ? endpoint(base, "a/customers/api/summary") : std::nullopt;
    const bool summaryFollows = generation == single_.pollGeneration && !isStatus(reply, 401) && summary;
    if (!summaryFollows) single_.checkingWebsite = false;
    if (generation != single_.pollGeneration) return;
    if (isStatus(reply, 200) && reply.body) {
        if (const auto website = readWebsiteReply(*reply.body)) announceWebsiteChats(*website);
    } else if (isStatus(reply, 401)) {
        signedOut();
        return;
    }
    if (!summaryFollows) return;
    fetch(*summary, weakly(shared_from_this(), [generation](Poller& self, HttpReply answer) {
              self.summaryReplied(generation, answer);
          }));
}

void Poller::summaryReplied(std::int64_t generation, const HttpReply& reply) {
    single_.checkingWebsite = false;
    if (generation != single_.pollGeneration) return;
    // A 401 here counts as an unusable summary, not as a sign-out.
    single_.websiteCount = isStatus(reply, 200) && reply.body ? readSummaryBadge(*reply.body) : 0;
    updateBadge();
}

}  // namespace brindlow
