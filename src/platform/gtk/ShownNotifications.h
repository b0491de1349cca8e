#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/NotificationCentre.h"

namespace brindlow::gtk {

// The notifications the desktop's server shows for us: by the server's id, our identifier and the
// user info a click hands on; by our identifier, the server's id a later notification replaces. A
// server need never say that a notification closed, so only the newest `kept` are remembered: a
// click on an older one does nothing, and a later one with its identifier shows anew.
class ShownNotifications {
public:
    explicit ShownNotifications(std::size_t kept) : kept_(kept) {}

    // The server shows the notification `identifier` under `serverId`, replacing what it showed there.
    void shown(std::uint32_t serverId, const std::string& identifier, UserInfo userInfo);
    // The server closed it.
    void closed(std::uint32_t serverId);

    bool has(std::uint32_t serverId) const { return byServerId_.contains(serverId); }
    std::optional<UserInfo> userInfo(std::uint32_t serverId) const;
    // The server's id of the notification shown last with this identifier, if still remembered.
    std::optional<std::uint32_t> serverId(const std::string& identifier) const;
    std::size_t size() const { return byServerId_.size(); }

private:
    struct Shown {
        std::string identifier;
        UserInfo userInfo;
        std::uint64_t age = 0;
    };
    void forget(std::map<std::uint32_t, Shown>::iterator shown);

    std::size_t kept_;
    std::map<std::uint32_t, Shown> byServerId_;
    std::map<std::string, std::uint32_t> byIdentifier_;
    std::map<std::uint64_t, std::uint32_t> byAge_;
    std::uint64_t shownSoFar_ = 0;
};

}  // namespace brindlow::gtk
