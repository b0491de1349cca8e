/*
 * Keeps, for each host, the mail ids the page reported as sounded and when, and sends ids the
 * other way. heardMail stores a report in heard_, wasHeard looks an item up there, and soundedHere
 * passes ids to a function in the page. Reports expire by the clock, and old ones are removed when
 * the next report for their host arrives.
 */
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Json.h"
#include "polling/Announcer.h"

namespace brindlow {

namespace {

// A report from the page counts for this long.
constexpr Seconds heardFor = 60;
// What one report or one call into the page may carry, and what one host keeps.
constexpr std::size_t idsAtOnce = 50;
constexpr std::size_t heardKept = 200;

}  // namespace

bool Announcer::wasHeard(const std::string& host, const MailItem& item) const {
    // Without an id there is nothing to match, so the mail counts as not heard.
    if (!item.id) return false;
    const auto list = heard_.find(host);
    if (list == heard_.end()) return false;
    const Instant now = platform_.clock.now();
    return std::any_of(list->second.begin(), list->second.end(),
                       [&](const Heard& pair) { return pair.id == *item.id && now - pair.at < heardFor; });
}

void Announcer::heardMail(const std::string& host, const nlohmann::json& values) {
    const Instant now = platform_.clock.now();
    std::vector<Heard> list;
    if (const auto found = heard_.find(host); found != heard_.end())
        std::copy_if(found->second.begin(), found->second.end(), std::back_inserter(list),
                     [&](const Heard& pair) { return now - pair.at < heardFor; });
    if (values.is_array()) {
        std::size_t taken = 0;
        for (const nlohmann::json& value : values) {
            // Counts the values looked at, not the ids taken: of 60 values the first 50 are read,
            // even if some are not integers.
            if (taken++ == idsAtOnce) break;
            if (const auto id = json::asInteger(value)) list.push_back(Heard{*id, now});
        }
    }
    // New reports go at the end, so the oldest are cut: 180 still valid plus 50 new make 230, and
    // the first 30 go.
    if (list.size() > heardKept) list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(heardKept));
    heard_[host] = std::move(list);
}

void Announcer::soundedHere(const std::string& host, const std::vector<std::int64_t>& ids) {
    if (ids.empty()) return;
    const auto count = static_cast<std::ptrdiff_t>(std::min(ids.size(), idsAtOnce));
    const auto arguments = nlohmann::json::array({host, std::vector<std::int64_t>(ids.begin(), ids.begin() + count)});
    // The JSON array is spread into two arguments, host and ids; `?.` makes the call do nothing
    // when the page has not defined the function.
    shell_.runInPage("window.brindlowMailSounded?.(..." + json::write(arguments) + ")");
}

}  // namespace brindlow
