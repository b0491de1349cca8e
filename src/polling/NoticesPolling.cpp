/*
 * Runs a pass of multi-company polling. checkAcross posts the cursors of the known companies,
 * acrossReplied acts on the status, and announceAcross works the entries into state_.across and
 * refreshes the badge. state_.checkingAcross keeps a second request from starting while one is
 * out. state_.acrossGeneration ties a reply to the table it was asked for, so one that arrives
 * after signedOutAcross changes nothing.
 */
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Settings.h"
#include "platform/Weakly.h"
#include "polling/AcrossPolling.h"
#include "polling/NoticesRequest.h"
#include "site/Classification.h"

namespace brindlow {

namespace {

// A server without the notices endpoint is asked again after this long.
constexpr Seconds acrossPause = 600;

// What all companies together remember besides the ids their latest sections list: a reply may
// list any number of companies, so each one's share shrinks once there are more than a few dozen.
constexpr std::size_t noticeKeysInAll = 10 * noticeKeysKept;
constexpr std::size_t websiteChatsInAll = 100 * websiteChatsKept;

// Up to 10 companies get the full noticeKeysKept each, 20 get half of it. The lower bound of 1
// avoids a division by zero.
std::size_t share(std::size_t each, std::size_t inAll, std::size_t companies) {
    return std::min(each, inAll / std::max<std::size_t>(companies, 1));
}

}  // namespace

void AcrossPolling::checkAcross() {
    if (state_.checkingAcross) return;
    const auto address = Url::parse("https://" + settings().appDomain + "/api/notices");
    if (!address) return;
    // Set after the address has parsed, since the reply handler is what clears it; set earlier, a
    // bad address would stop polling for good.
    state_.checkingAcross = true;
    const std::int64_t generation = state_.acrossGeneration;
    requests_->postJSON(*address, noticesBody(state_.across), weakly(shared_from_this(), [generation](AcrossPolling& self, HttpReply reply) {
                 self.acrossReplied(generation, reply);
             }));
}

void AcrossPolling::acrossReplied(std::int64_t generation, const HttpReply& reply) {
    // A lost reply has no status. It and an outdated one skip the switch but still clear
    // checkingAcross below.
    if (generation == state_.acrossGeneration && reply.status) {
        switch (*reply.status) {
        case 404:
        case 405:
            state_.acrossOff = platform_.timers.oneShot(acrossPause, [] {});
            break;
        case 200:
            if (reply.body) {
                if (const auto notices = readNoticesReply(*reply.body)) {
                    state_.acrossLabel = notices->label;
                    announceAcross(notices->companies);
                }
            }
            break;
        case 401:
            signedOutAcross();
            break;
        default:
            break;
        }
    }
    state_.checkingAcross = false;
}

void AcrossPolling::announceAcross(const std::vector<CompanyEntry>& companies) {
    std::vector<std::string_view> kept;
    kept.reserve(companies.size());
    for (const CompanyEntry& entry : companies) {
        // An entry skipped here does not get into `kept`, so a record already held under its id is
        // erased below.
        if (!entry.id || !entry.host || !SiteDoor::validName(*entry.host) || entry.state == "gone") continue;
        const std::string& id = *entry.id;
        // A view of the id inside `companies`, which stays unchanged until the search below is
        // done.
        kept.push_back(id);
        // Moved out rather than copied: nothing reads the table while the announcers run.
        const auto known = state_.across.find(id);
        Company record = known == state_.across.end() ? Company() : std::move(known->second);
        record.host = *entry.host;
        record.name = entry.name.value_or("");
        // With another state the cursors and badge counts stay as they were; just the host and
        // name are renewed.
        if (entry.state == "ok") {
            acrossChat(entry.chat, record, id);
            acrossMail(entry.mail, record, id);
            acrossWebsite(entry.website, record, id);
        }
        record.told.settle(share(noticeKeysKept, noticeKeysInAll, companies.size()));
        if (record.websiteSeen)
            record.websiteSeen->settle(share(websiteChatsKept, websiteChatsInAll, companies.size()));
        state_.across[id] = std::move(record);
    }
    // Sorted because the binary search below needs it. Companies the reply no longer lists lose
    // their record, and their counts leave the badge.
    std::sort(kept.begin(), kept.end());
    std::erase_if(state_.across, [&](const auto& item) { return !std::binary_search(kept.begin(), kept.end(), item.first); });
    announcer_->updateBadge();
}

void AcrossPolling::signedOutAcross() {
    // Raised so that a reply still under way cannot refill the table cleared here.
    ++state_.acrossGeneration;
    state_.across.clear();
    announcer_->updateBadge();
}

}  // namespace brindlow
