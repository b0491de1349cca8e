#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Url.h"
#include "platform/Platform.h"
#include "polling/AcrossPolling.h"
#include "polling/AcrossState.h"
#include "polling/Announcer.h"
#include "polling/Company.h"
#include "polling/CookieRequests.h"
#include "polling/NoticesReply.h"
#include "polling/PollingShell.h"
#include "polling/SingleSitePolling.h"
#include "polling/SingleSiteState.h"

namespace brindlow {

// The poll loop: each tick chooses the mode, single-site checks of the site shown or one notices
// request for every company of the user, and starts that mode's checks. It owns and wires the
// three parts of polling (SingleSitePolling, AcrossPolling, Announcer) and is the notification
// centre's delegate on the announcer's behalf. Lives on the main loop; made with std::make_shared,
// since its callbacks hold it weakly.
class Poller final : public NotificationDelegate,
                     public std::enable_shared_from_this<Poller>,
                     private Announcer::Counts {
public:
    using Shell = PollingShell;
    using Heard = Announcer::Heard;
    using CountedCheck = SingleSitePolling::CountedCheck;

    Poller(Platform& platform, Shell& shell);
    Poller(const Poller&) = delete;
    Poller& operator=(const Poller&) = delete;

    // ---- Poll loop ----
    void tick();

    // ---- Handed on to the part that does it ----
    void fetch(const Url& url, Once<void(HttpReply)> done) { requests_->fetch(url, std::move(done)); }
    void countReplied(CountedCheck check, std::int64_t generation, const HttpReply& reply) {
        single_->countReplied(check, generation, reply);
    }
    void websiteReplied(std::int64_t generation, const Url& base, bool summaryDue, const HttpReply& reply) {
        single_->websiteReplied(generation, base, summaryDue, reply);
    }
    void summaryReplied(std::int64_t generation, const HttpReply& reply) { single_->summaryReplied(generation, reply); }
    void acrossReplied(std::int64_t generation, const HttpReply& reply) { across_->acrossReplied(generation, reply); }
    void announceAcross(const std::vector<CompanyEntry>& companies) { across_->announceAcross(companies); }
    void notify(const std::string& thread, const std::string& title, const std::string& subtitle,
                const std::string& body, const Company& company, const std::string& path, bool quiet,
                const std::vector<std::int64_t>& mail) {
        across_->notify(thread, title, subtitle, body, company, path, quiet, mail);
    }
    bool wasHeard(const std::string& host, const MailItem& item) const { return announcer_->wasHeard(host, item); }
    void heardMail(const std::string& host, const nlohmann::json& values) { announcer_->heardMail(host, values); }
    void soundedHere(const std::string& host, const std::vector<std::int64_t>& ids) {
        announcer_->soundedHere(host, ids);
    }
    bool showingOwn(const std::optional<std::string>& company) const { return announcer_->showingOwn(company); }
    void checkBanners() { announcer_->checkBanners(); }
    std::uint32_t willPresent(const NotificationRequest& request) override { return announcer_->willPresent(request); }
    void didReceive(const UserInfo& userInfo, Once<void()> done) override {
        announcer_->didReceive(userInfo, std::move(done));
    }

    // ---- What polling holds, read only ----
    const SingleSiteState& singleSite() const { return single_->state(); }
    const AcrossState& acrossState() const { return across_->state(); }
    // The mode the last tick chose: true polls across companies.
    bool usingAcross() const { return usingAcross_; }
    // Mail the page sounded, by the host of the site it was about; both modes read it.
    const std::map<std::string, std::vector<Heard>>& heard() const { return announcer_->heard(); }

private:
    std::int64_t badgeCount() const override;

    Shell& shell_;
    bool usingAcross_ = false;
    std::shared_ptr<CookieRequests> requests_;
    std::shared_ptr<Announcer> announcer_;
    std::shared_ptr<SingleSitePolling> single_;
    std::shared_ptr<AcrossPolling> across_;
};

}  // namespace brindlow
