/*
 * Remembers a bounded number of notifications, findable by server id or identifier. Three maps
 * describe the same entries and must change together, so removal goes through one function.
 */
#include "platform/gtk/ShownNotifications.h"

#include <utility>

namespace brindlow::gtk {

void ShownNotifications::shown(std::uint32_t serverId, const std::string& identifier, UserInfo userInfo) {
    if (const auto before = byIdentifier_.find(identifier); before != byIdentifier_.end()) {
        // This also erases the entry `before` points to.
        if (const auto old = byServerId_.find(before->second); old != byServerId_.end()) forget(old);
    }
    // A reused server id must lose its old entry first, or `emplace` would keep the old data.
    if (const auto same = byServerId_.find(serverId); same != byServerId_.end()) forget(same);
    const std::uint64_t age = shownSoFar_++;
    byServerId_.emplace(serverId, Shown{identifier, std::move(userInfo), age});
    byIdentifier_[identifier] = serverId;
    // Ages only grow, so the first is the oldest: with `kept_` at 2, a third entry pushes out the
    // first.
    byAge_.emplace(age, serverId);
    while (byServerId_.size() > kept_) forget(byServerId_.find(byAge_.begin()->second));
}

void ShownNotifications::closed(std::uint32_t serverId) {
    if (const auto shown = byServerId_.find(serverId); shown != byServerId_.end()) forget(shown);
}

std::optional<UserInfo> ShownNotifications::userInfo(std::uint32_t serverId) const {
    const auto shown = byServerId_.find(serverId);
    if (shown == byServerId_.end()) return std::nullopt;
    return shown->second.userInfo;
}

std::optional<std::uint32_t> ShownNotifications::serverId(const std::string& identifier) const {
    const auto known = byIdentifier_.find(identifier);
    if (known == byIdentifier_.end()) return std::nullopt;
    return known->second;
}

// `shown` is read until the last line, so its own entry goes last.
void ShownNotifications::forget(std::map<std::uint32_t, Shown>::iterator shown) {
    const auto mapped = byIdentifier_.find(shown->second.identifier);
    if (mapped != byIdentifier_.end() && mapped->second == shown->first) byIdentifier_.erase(mapped);
    byAge_.erase(shown->second.age);
    byServerId_.erase(shown);
}

}  // namespace brindlow::gtk
