/*
 * Builds and posts one company's notification, with its host in userInfo, where willPresent looks
 * it up.
 */
#include "polling/AcrossPolling.h"

namespace brindlow {

void AcrossPolling::notify(const std::string& thread, const std::string& title, const std::string& subtitle,
                         const std::string& body, const Company& company, const std::string& path, bool quiet,
                         const std::vector<std::int64_t>& mail) {
    NotificationRequest request;
    request.identifier = thread;
    request.title = title;
    request.subtitle = subtitle;
    // A name "A" and a subtitle "B" give "A · B"; a nameless company leaves the subtitle alone.
    if (state_.acrossLabel && !company.name.empty())
        request.subtitle = subtitle.empty() ? company.name : company.name + " \u00b7 " + subtitle;
    request.body = body;
    request.sound = !quiet;
    request.threadIdentifier = thread;
    request.userInfo = {{"host", company.host}, {"path", path}};
    platform_.notifications.add(request, {});
    // willPresent shows nothing while showingOwn holds, so no sound is recorded then.
    if (!quiet && !announcer_->showingOwn(company.host)) announcer_->soundedHere(company.host, mail);
}

}  // namespace brindlow
