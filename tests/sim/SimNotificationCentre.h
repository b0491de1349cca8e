#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Answered.h"
#include "SimLog.h"
#include "platform/Application.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCentre.h"

namespace brindlow::sim {

// Records what the core adds and asks; a test sets the answers and plays the user's clicks.
class SimNotificationCentre final : public NotificationCentre {
public:
    SimNotificationCentre(MainQueue& queue, SimLog& log, const Application& app) : queue_(queue), log_(log), app_(app) {}

    void setDelegate(std::weak_ptr<NotificationDelegate> delegate) override;
    void requestAuthorization(std::uint32_t options, Once<void(bool granted)> done) override;
    void getSettings(Once<void(NotificationSettings)> done) override;
    void add(const NotificationRequest& request, Once<void(bool added)> done) override;
    bool hasSettingsPanel() const override { return settingsPanel; }
    void openSettingsPanel() override { ++settingsPanelOpened; }

    // What the centre answers.
    bool grants = true;
    NotificationSettings settings{AuthorizationStatus::authorized, AlertStyle::banner};
    bool addSucceeds = true;
    bool settingsPanel = true;

    // What the core did.
    std::vector<std::uint32_t> authorizationRequests;
    int settingsReads = 0;
    // What the system shows, as it shows it: while the application is active the delegate decided
    // (a request it suppressed is not here, one it silenced has no sound).
    std::vector<NotificationRequest> added;
    // Requests the delegate suppressed while the application was active.
    std::vector<NotificationRequest> suppressed;
    int settingsPanelOpened = 0;

    std::shared_ptr<NotificationDelegate> delegate() const { return delegate_.lock(); }
    // A notification arrives while the application is frontmost; none when there is no delegate.
    std::optional<std::uint32_t> present(const NotificationRequest& request);
    // The user clicks a notification; the slot fills when the core calls its completion.
    AnswerSlot<bool> click(const UserInfo& userInfo);

private:
    MainQueue& queue_;
    SimLog& log_;
    const Application& app_;
    std::weak_ptr<NotificationDelegate> delegate_;
};

}  // namespace brindlow::sim
