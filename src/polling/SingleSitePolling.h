#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/Url.h"
#include "platform/Platform.h"
#include "polling/Announcer.h"
#include "polling/CookieRequests.h"
#include "polling/PollingShell.h"
#include "polling/SingleSiteReplies.h"
#include "polling/SingleSiteState.h"

namespace brindlow {

// Single-site polling: the mail, chat and website-chat checks of the one site polled, their replies
// and what they announce. Lives on the main loop; made with std::make_shared, since its callbacks
// hold it weakly.
class SingleSitePolling final : public std::enable_shared_from_this<SingleSitePolling> {
public:
    SingleSitePolling(Platform& platform, PollingShell& shell, std::shared_ptr<CookieRequests> requests,
                      std::shared_ptr<Announcer> announcer);
    SingleSitePolling(const SingleSitePolling&) = delete;
    SingleSitePolling& operator=(const SingleSitePolling&) = delete;

    // ---- The single-site context ----
    Url pollBase();
    void signedOut();
    // The three counts together, as the badge shows them in this mode.
    std::int64_t badgeCount() const;

    // ---- Checks and their replies ----
    void check();
    void checkChat();
    void checkWebsiteChats();
    // The mail and the chat check handle their replies alike, each with its own count and flag.
    enum class CountedCheck { mail, chat };
    void countReplied(CountedCheck check, std::int64_t generation, const HttpReply& reply);
    void websiteReplied(std::int64_t generation, const Url& base, bool summaryDue, const HttpReply& reply);
    void summaryReplied(std::int64_t generation, const HttpReply& reply);

    // ---- Announcements ----
    void announce(const MailReply& reply);
    void announceChat(const ChatReply& reply);
    void announceWebsiteChats(const WebsiteReply& reply);

    const SingleSiteState& state() const { return state_; }

private:
    // Reads a good reply of the check and announces it; false when the body is no reply of its kind.
    bool announceReply(CountedCheck check, const std::string& body);

    Platform& platform_;
    PollingShell& shell_;
    std::shared_ptr<CookieRequests> requests_;
    std::shared_ptr<Announcer> announcer_;
    SingleSiteState state_;
};

}  // namespace brindlow
