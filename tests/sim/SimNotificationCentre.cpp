/*
 * Plays the system's side of notifications, with answers taken from fields the test sets. Answers
 * are read at the time of the call and delivered through the main queue, so changing a field
 * afterwards does not alter one already posted. Adding a request consults the delegate only while
 * the application is active, and the result decides whether the request lands in added or
 * suppressed.
 */
#include "SimNotificationCentre.h"

namespace brindlow::sim {

void SimNotificationCentre::setDelegate(std::weak_ptr<NotificationDelegate> delegate) {
    // Held weakly, so the centre does not keep the delegate alive.
    delegate_ = std::move(delegate);
    log_.add("notifications.setDelegate");
}

void SimNotificationCentre::requestAuthorization(std::uint32_t options, Once<void(bool granted)> done) {
    authorizationRequests.push_back(options);
    log_.add("notifications.requestAuthorization");
    queue_.post([granted = grants, done = std::move(done)]() mutable { done(granted); });
}

void SimNotificationCentre::getSettings(Once<void(NotificationSettings)> done) {
    ++settingsReads;
    log_.add("notifications.getSettings");
    queue_.post([current = settings, done = std::move(done)]() mutable { done(current); });
}

void SimNotificationCentre::add(const NotificationRequest& request, Once<void(bool added)> done) {
    NotificationRequest shown = request;
    if (app_.isActive()) {
        const auto delegate = delegate_.lock();
        // With no delegate the presentation is 0, so a request added while the application is
        // active is suppressed.
        const std::uint32_t presentation = delegate ? delegate->willPresent(request) : 0;
        // Either banner or list is enough to show the request; sound alone is not.
        if ((presentation & (Presentation::banner | Presentation::list)) == 0) {
            suppressed.push_back(request);
            log_.add("notifications.suppressed " + request.identifier);
            // Suppression is not a failure: the caller still gets addSucceeds as its answer.
            queue_.post([ok = addSucceeds, done = std::move(done)]() mutable { done(ok); });
            return;
        }
        if ((presentation & Presentation::sound) == 0) shown.sound = false;
    }
    added.push_back(shown);
    log_.add("notifications.add " + request.identifier);
    queue_.post([ok = addSucceeds, done = std::move(done)]() mutable { done(ok); });
}

std::optional<std::uint32_t> SimNotificationCentre::present(const NotificationRequest& request) {
    if (auto d = delegate_.lock()) return d->willPresent(request);
    return std::nullopt;
}

AnswerSlot<bool> SimNotificationCentre::click(const UserInfo& userInfo) {
    auto slot = answerSlot<bool>();
    if (auto d = delegate_.lock())
        d->didReceive(userInfo, [slot] {
            slot->answered = true;
            // Counts the calls, so a test can tell a completion called twice from one called once.
            ++slot->times;
            slot->value = true;
        });
    return slot;
}

}  // namespace brindlow::sim
