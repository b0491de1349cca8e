#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Instant.h"
#include "base/Url.h"
#include "platform/Platform.h"
#include "polling/AcrossState.h"
#include "polling/Company.h"
#include "polling/NoticesReply.h"
#include "polling/SeenIds.h"
#include "polling/SingleSiteReplies.h"
#include "polling/SingleSiteState.h"

namespace brindlow {

// The poll loop in both modes: single-site checks of the site shown, or one notices request for
// every company of the user; the announcements they lead to, the page's "sounded" exchange, the
// badge, notification presentation and clicks (it is the notification centre's delegate), and the
// banner check. Lives on the main loop; made with std::make_shared, since its callbacks hold it weakly.
class Poller final : public NotificationDelegate, public std::enable_shared_from_this<Poller> {
public:
    // What the poller needs from the rest of the shell.
    class Shell {
    public:
        virtual ~Shell() = default;
        // The address the main web view shows; absent when nothing is loaded.
        virtual std::optional<Url> shownAddress() const = 0;
        // The main window (the banner sheet goes on it, and whether it shows tells whether the user
        // looks at the app); null before it exists.
        virtual Window* mainWindow() const = 0;
        // Runs a script in the main web view's page; no result is read.
        virtual void runInPage(const std::string& script) = 0;
        // The shell's one background HTTP client.
        virtual HttpClient& http() = 0;
        // Where notification clicks lead: a place of the mail app, a page of the web app, a page of
        // a company's site. Each brings the window to the front.
        virtual void go(const std::string& hash) = 0;
        virtual void open(const std::string& path) = 0;
        virtual void open(const std::string& path, const std::string& company) = 0;
    };

    struct Heard {
        std::int64_t id = 0;
        Instant at;
    };

    Poller(Platform& platform, Shell& shell);
    Poller(const Poller&) = delete;
    Poller& operator=(const Poller&) = delete;

    // ---- Poll loop ----
    void tick();
    Url pollBase();
    void signedOut();

    // ---- Single-site checks and their replies ----
    void check();
    void checkChat();
    void checkWebsiteChats();
    // A GET to one of the app's own sites carrying the main web view's cookies.
    void fetch(const Url& url, Once<void(HttpReply)> done);
    // The mail and the chat check handle their replies alike, each with its own count and flag.
    enum class CountedCheck { mail, chat };
    void countReplied(CountedCheck check, std::int64_t generation, const HttpReply& reply);
    void websiteReplied(std::int64_t generation, const Url& base, bool summaryDue, const HttpReply& reply);
    void summaryReplied(std::int64_t generation, const HttpReply& reply);

    // ---- Announcements ----
    void announce(const MailReply& reply);
    void announceChat(const ChatReply& reply);
    void announceWebsiteChats(const WebsiteReply& reply);
    void notify(const std::string& thread, const std::string& title, const std::string& subtitle,
                const std::string& body, const Company& company, const std::string& path, bool quiet,
                const std::vector<std::int64_t>& mail);
    bool wasHeard(const std::string& host, const MailItem& item) const;
    // The page reports mail it sounded; `host` names the site the report is about: a company's own
    // site (<company>.<appDomain>) or the home host, as the announcers look it up.
    void heardMail(const std::string& host, const nlohmann::json& values);
    void soundedHere(const std::string& host, const std::vector<std::int64_t>& ids);
    bool showingOwn(const std::optional<std::string>& company) const;

    // ---- Multi-company polling ----
    void checkAcross();
    // A JSON POST to the company-site domain carrying the main web view's cookies.
    void postJSON(const Url& address, std::optional<std::string> body, Once<void(HttpReply)> done);
    void acrossReplied(std::int64_t generation, const HttpReply& reply);
    void announceAcross(const std::vector<CompanyEntry>& companies);
    void signedOutAcross();
    void acrossChat(const std::optional<ChatSection>& section, Company& company, const std::string& id);
    void acrossMail(const std::optional<MailSection>& section, Company& company, const std::string& id);
    void acrossWebsite(const std::optional<WebsiteSection>& section, Company& company, const std::string& id);

    // ---- Badge, presentation, clicks, banner check ----
    void updateBadge();
    std::uint32_t willPresent(const NotificationRequest& request) override;
    void didReceive(const UserInfo& userInfo, Once<void()> done) override;
    void checkBanners();
    void tellBannersOff(const std::string& build);

    // ---- What the poller holds, read only ----
    const SingleSiteState& singleSite() const { return single_; }
    const AcrossState& acrossState() const { return multi_; }
    // The mode the last tick chose: true polls across companies.
    bool usingAcross() const { return usingAcross_; }
    // Mail the page sounded, by the host of the site it was about; both modes read it.
    const std::map<std::string, std::vector<Heard>>& heard() const { return heard_; }

private:
    // Reads the cookies, then sends `request` with the Cookie header they give for its address.
    // Redirects are never followed: they would carry the hand-made header wherever they point.
    void sendWithCookies(HttpRequest request, Once<void(HttpReply)> done);
    // Reads a good reply of the check and announces it; false when the body is no reply of its kind.
    bool announceReply(CountedCheck check, const std::string& body);

    Platform& platform_;
    Shell& shell_;
    SingleSiteState single_;
    AcrossState multi_;
    bool usingAcross_ = false;
    std::map<std::string, std::vector<Heard>> heard_;
};

}  // namespace brindlow
