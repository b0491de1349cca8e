#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Instant.h"
#include "platform/Platform.h"
#include "polling/PollingShell.h"
#include "polling/ReplyItems.h"

namespace brindlow {

// What both polling modes share on the way to the user: the page's "sounded" exchange, whether the
// user looks at the site concerned, the badge, how a notification shows while the app is in front
// and where a click leads, and the banner check. Lives on the main loop; made with
// std::make_shared, since its callbacks hold it weakly.
class Announcer final : public std::enable_shared_from_this<Announcer> {
public:
    // Where the badge count comes from: the mode the poll loop chose knows it.
    class Counts {
    public:
        virtual ~Counts() = default;
        virtual std::int64_t badgeCount() const = 0;
    };

    struct Heard {
        std::int64_t id = 0;
        Instant at;
    };

    // `counts` outlives the announcer: it is the poller that owns it.
    Announcer(Platform& platform, PollingShell& shell, const Counts& counts)
        : platform_(platform), shell_(shell), counts_(counts) {}
    Announcer(const Announcer&) = delete;
    Announcer& operator=(const Announcer&) = delete;

    // ---- The page's "sounded" exchange ----
    bool wasHeard(const std::string& host, const MailItem& item) const;
    // The page reports mail it sounded; `host` names the site the report is about: a company's own
    // site (<company>.<appDomain>) or the home host, as the announcers look it up.
    void heardMail(const std::string& host, const nlohmann::json& values);
    void soundedHere(const std::string& host, const std::vector<std::int64_t>& ids);
    bool showingOwn(const std::optional<std::string>& company) const;

    // ---- Badge, presentation, clicks, banner check ----
    void updateBadge();
    std::uint32_t willPresent(const NotificationRequest& request);
    void didReceive(const UserInfo& userInfo, Once<void()> done);
    void checkBanners();
    void tellBannersOff(const std::string& build);

    // Mail the page sounded, by the host of the site it was about; both modes read it.
    const std::map<std::string, std::vector<Heard>>& heard() const { return heard_; }

private:
    Platform& platform_;
    PollingShell& shell_;
    const Counts& counts_;
    std::map<std::string, std::vector<Heard>> heard_;
};

}  // namespace brindlow
