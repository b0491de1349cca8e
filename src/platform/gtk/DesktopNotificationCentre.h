#pragma once

#include <gio/gio.h>

#include <map>
#include <memory>
#include <string>

#include "platform/Application.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCentre.h"

namespace brindlow::gtk {

// Notifications through the desktop's notification server (org.freedesktop.Notifications on the
// session bus). Whether a server answers stands in for the permission; clicks come back as the
// server's ActionInvoked signal.
class DesktopNotificationCentre final : public NotificationCentre {
public:
    DesktopNotificationCentre(MainQueue& mainQueue, const Application& app, std::string appId);
    DesktopNotificationCentre(const DesktopNotificationCentre&) = delete;
    DesktopNotificationCentre& operator=(const DesktopNotificationCentre&) = delete;
    ~DesktopNotificationCentre() override;

    void setDelegate(std::weak_ptr<NotificationDelegate> delegate) override { delegate_ = std::move(delegate); }
    void requestAuthorization(std::uint32_t options, Once<void(bool granted)> done) override;
    void getSettings(Once<void(NotificationSettings)> done) override;
    void add(const NotificationRequest& request, Once<void(bool added)> done) override;
    // GNOME's notifications panel, where its settings program is installed.
    bool hasSettingsPanel() const override;
    void openSettingsPanel() override;

private:
    struct Shown {
        std::string identifier;
        UserInfo userInfo;
    };
    struct State;

    GDBusConnection* bus() const;
    void subscribe();
    static void onSignal(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                         const char* signal, GVariant* parameters, gpointer state);

    MainQueue& mainQueue_;
    const Application& app_;
    std::string appId_;
    std::weak_ptr<NotificationDelegate> delegate_;
    std::shared_ptr<State> state_;
};

}  // namespace brindlow::gtk
