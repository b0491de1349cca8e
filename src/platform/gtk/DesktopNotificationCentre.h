#pragma once

#include <gio/gio.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/MainQueue.h"
#include "platform/NotificationCentre.h"

namespace brindlow::gtk {

class DesktopApplication;

// Notifications through the desktop's notification server (org.freedesktop.Notifications on the
// session bus). Whether a server answers stands in for the permission; clicks come back as the
// server's ActionInvoked signal, led by its ActivationToken, which lets the window the click brings
// forward come to the front.
class DesktopNotificationCentre final : public NotificationCentre {
public:
    DesktopNotificationCentre(MainQueue& mainQueue, DesktopApplication& app, std::string appId);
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
    struct State;

    GDBusConnection* bus() const;
    void subscribe();
    // Calls `then` with whether the server reads the body as markup, asking it the first time.
    void withBodyMarkup(std::function<void(bool)> then);
    void notify(const NotificationRequest& request, std::uint32_t presentation, bool bodyMarkup, Once<void(bool)> done);
    static void onSignal(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                         const char* signal, GVariant* parameters, gpointer state);

    MainQueue& mainQueue_;
    DesktopApplication& app_;
    std::string appId_;
    std::weak_ptr<NotificationDelegate> delegate_;
    std::shared_ptr<State> state_;
};

}  // namespace brindlow::gtk
