#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "polling/AcrossState.h"
#include "polling/Announcer.h"
#include "polling/Company.h"
#include "polling/CookieRequests.h"
#include "polling/NoticesReply.h"

namespace brindlow {

// Polling across companies: one notices request for every company of the user, its reply, and the
// announcements for each company. Lives on the main loop; made with std::make_shared, since its
// callbacks hold it weakly.
class AcrossPolling final : public std::enable_shared_from_this<AcrossPolling> {
public:
    AcrossPolling(Platform& platform, std::shared_ptr<CookieRequests> requests, std::shared_ptr<Announcer> announcer);
    AcrossPolling(const AcrossPolling&) = delete;
    AcrossPolling& operator=(const AcrossPolling&) = delete;

    // True while a server without the notices endpoint is left alone.
    bool paused() const;
    // The records' counts together, as the badge shows them in this mode.
    std::int64_t badgeCount() const;

    void checkAcross();
    void acrossReplied(std::int64_t generation, const HttpReply& reply);
    void announceAcross(const std::vector<CompanyEntry>& companies);
    void signedOutAcross();
    void acrossChat(const std::optional<ChatSection>& section, Company& company, const std::string& id);
    void acrossMail(const std::optional<MailSection>& section, Company& company, const std::string& id);
    void acrossWebsite(const std::optional<WebsiteSection>& section, Company& company, const std::string& id);
    void notify(const std::string& thread, const std::string& title, const std::string& subtitle,
                const std::string& body, const Company& company, const std::string& path, bool quiet,
                const std::vector<std::int64_t>& mail);

    const AcrossState& state() const { return state_; }

private:
    Platform& platform_;
    std::shared_ptr<CookieRequests> requests_;
    std::shared_ptr<Announcer> announcer_;
    AcrossState state_;
};

}  // namespace brindlow
