/*
 * Runs the three checks of single-site polling. Each check leaves while its own request is out,
 * takes its base from pollBase, raises its flag and sends the request along with the current
 * pollGeneration. The reply handlers drop a reply whose generation is old, so a change of site or
 * a sign-out in between cannot bring in counts of the earlier context. A 401 resets the whole
 * context through signedOut, except on the summary request.
 */
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Weakly.h"
#include "polling/SingleSitePolling.h"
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

// A reply without a status matches none, so it counts as a failure.
bool isStatus(const HttpReply& reply, int status) { return reply.status && *reply.status == status; }

}  // namespace

void SingleSitePolling::check() {
    if (state_.checkingMail) return;
    // Must come before the query is built: on a change of site pollBase resets after and wait,
    // which the query reads.
    const Url base = pollBase();
    const auto url =
        endpoint(base, "api/new-mail", {{"after", std::to_string(state_.after)}, {"wait", joined(waitToSend(state_.wait))}});
    // Leaves before the flag goes up; with no request out, no reply would take it down again.
    if (!url) return;
    state_.checkingMail = true;
    requests_->fetch(*url, weakly(shared_from_this(), [generation = state_.pollGeneration](SingleSitePolling& self, HttpReply reply) {
              self.countReplied(CountedCheck::mail, generation, reply);
          }));
}

void SingleSitePolling::checkChat() {
    if (state_.checkingChat) return;
    const Url base = pollBase();
    std::vector<QueryItem> query;
    // Without a cursor the request carries no query, unlike the mail check, which then sends
    // after=0.
    if (state_.chatAfter) query.push_back({"after", std::to_string(*state_.chatAfter)});
    const auto url = endpoint(base, "a/chat/api/news", query);
    if (!url) return;
    state_.checkingChat = true;
    requests_->fetch(*url, weakly(shared_from_this(), [generation = state_.pollGeneration](SingleSitePolling& self, HttpReply reply) {
              self.countReplied(CountedCheck::chat, generation, reply);
          }));
}

void SingleSitePolling::checkWebsiteChats() {
    if (state_.checkingWebsite) return;
    const Url base = pollBase();
    const auto url = endpoint(base, "a/customers/api/news");
    if (!url) return;
    state_.checkingWebsite = true;
    // Only checks that get this far count: websiteTick 0 and 6 make the summary due, 1 to 5 do
    // not.
    const bool summaryDue = state_.websiteTick++ % summaryEvery == 0;
    requests_->fetch(*url, weakly(shared_from_this(), [generation = state_.pollGeneration, base, summaryDue](SingleSitePolling& self, HttpReply reply) {
              self.websiteReplied(generation, base, summaryDue, reply);
          }));
}

void SingleSitePolling::countReplied(CountedCheck check, std::int64_t generation, const HttpReply& reply) {
    const bool mail = check == CountedCheck::mail;
    (mail ? state_.checkingMail : state_.checkingChat) = false;
    // The flag is already down here: signedOut does not touch it, so an old reply has to clear it
    // too, or this check would not run again.
    if (generation != state_.pollGeneration) return;
    // A 200 whose body is no JSON object makes announceReply false and falls through to the count
    // reset below.
    if (isStatus(reply, 200) && reply.body && announceReply(check, *reply.body)) return;
    // signedOut raises the generation, so replies still out for the other checks are dropped as
    // well.
    if (isStatus(reply, 401)) {
        signedOut();
        return;
    }
    (mail ? state_.mailCount : state_.chatCount) = 0;
    // The cursors stay as they were, so the next check asks from the same place.
    announcer_->updateBadge();
}

bool SingleSitePolling::announceReply(CountedCheck check, const std::string& body) {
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
void SingleSitePolling::websiteReplied(std::int64_t generation, const Url& base, bool summaryDue, const HttpReply& reply) {
    // Uses the base the news came from; a new pollBase call could change the site in the middle of
    // a check.
    const auto summary = summaryDue ? endpoint(base, "a/customers/api/summary") : std::nullopt;
    // After a 500 the summary still goes out; after a 401 or an old generation it does not.
    const bool summaryFollows = generation == state_.pollGeneration && !isStatus(reply, 401) && summary;
    if (!summaryFollows) state_.checkingWebsite = false;
    if (generation != state_.pollGeneration) return;
    if (isStatus(reply, 200) && reply.body) {
        if (const auto website = readWebsiteReply(*reply.body)) announceWebsiteChats(*website);
    } else if (isStatus(reply, 401)) {
        signedOut();
        return;
    }
    if (!summaryFollows) return;
    requests_->fetch(*summary, weakly(shared_from_this(), [generation](SingleSitePolling& self, HttpReply answer) {
              self.summaryReplied(generation, answer);
          }));
}

void SingleSitePolling::summaryReplied(std::int64_t generation, const HttpReply& reply) {
    state_.checkingWebsite = false;
    if (generation != state_.pollGeneration) return;
    // A 401 here counts as an unusable summary, not as a sign-out.
    state_.websiteCount = isStatus(reply, 200) && reply.body ? readSummaryBadge(*reply.body) : 0;
    announcer_->updateBadge();
}

}  // namespace brindlow
