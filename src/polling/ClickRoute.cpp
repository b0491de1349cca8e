/*
 * Turns a notification's user info into a destination by the first match: "update", then "host"
 * with "path", then "path" alone, and otherwise "hash".
 */
#include "polling/ClickRoute.h"

namespace brindlow {

namespace {

const std::string* field(const UserInfo& userInfo, const std::string& key) {
    const auto found = userInfo.find(key);
    return found == userInfo.end() ? nullptr : &found->second;
}

}  // namespace

ClickRoute clickRoute(const UserInfo& userInfo) {
    if (userInfo.contains("update")) return {ClickRoute::Kind::installer, {}, {}};
    const std::string* host = field(userInfo, "host");
    const std::string* path = field(userInfo, "path");
    if (host && path) return {ClickRoute::Kind::companyPage, *path, *host};
    // A path without a leading slash falls through to the mail place: "path" = "inbox" with no
    // "hash" gives "#/".
    if (path && path->starts_with('/')) return {ClickRoute::Kind::page, *path, {}};
    const std::string* hash = field(userInfo, "hash");
    return {ClickRoute::Kind::mailPlace, hash ? *hash : "#/", {}};
}

}  // namespace brindlow
