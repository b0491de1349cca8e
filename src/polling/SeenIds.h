#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace brindlow {

// How many notice keys a site or a company remembers besides those its latest reply lists: far above
// any real schedule of emails.
inline constexpr std::size_t noticeKeysKept = 10'000;
// How many website-chat ids a site or a company remembers besides those its latest reply lists.
inline constexpr std::size_t websiteChatsKept = 500;

// Ids (or keys) a server has listed, so that what was announced is not announced again, kept within
// a bound: a server may list new ids without end. The ids of the reply being taken in always stay;
// past the bound, those listed longest ago go first. A plain value, copied with its record.
class SeenIds {
public:
    SeenIds() = default;
    // Ids known from before, listed in this order.
    SeenIds(std::initializer_list<std::string> ids) {
        for (const std::string& id : ids) add(id);
        settle(ids.size());
    }

    bool contains(std::string_view id) const { return lastListed_.find(id) != lastListed_.end(); }
    std::size_t size() const { return lastListed_.size(); }
    bool empty() const { return lastListed_.empty(); }

    // Marks `id` as listed by the reply being taken in; true when it was not known before.
    bool add(const std::string& id) {
        const auto [known, fresh] = lastListed_.try_emplace(id, listings_);
        if (!fresh) {
            byAge_.erase(known->second);
            known->second = listings_;
        }
        byAge_.emplace(listings_++, id);
        return fresh;
    }

    // Ends the reply being taken in: past `kept` ids, forgets those listed longest ago, but never
    // one this reply listed.
    void settle(std::size_t kept) {
        while (lastListed_.size() > kept && !byAge_.empty() && byAge_.begin()->first < replyStart_) {
            lastListed_.erase(byAge_.begin()->second);
            byAge_.erase(byAge_.begin());
        }
        replyStart_ = listings_;
    }

    std::set<std::string> ids() const {
        std::set<std::string> all;
        for (const auto& [id, listed] : lastListed_) all.insert(id);
        return all;
    }

    // The same ids, whenever each was listed.
    friend bool operator==(const SeenIds& a, const SeenIds& b) {
        return std::equal(a.lastListed_.begin(), a.lastListed_.end(), b.lastListed_.begin(), b.lastListed_.end(),
                          [](const auto& one, const auto& other) { return one.first == other.first; });
    }

private:
    std::map<std::string, std::uint64_t, std::less<>> lastListed_;
    std::map<std::uint64_t, std::string> byAge_;
    std::uint64_t listings_ = 0;
    // Listings from here on belong to the reply being taken in.
    std::uint64_t replyStart_ = 0;
};

}  // namespace brindlow
