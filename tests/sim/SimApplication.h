#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SimLog.h"
#include "SimWindow.h"
#include "platform/Application.h"

namespace brindlow::sim {

// A live menu item of the installed menu.
class SimMenuItem final : public MenuItemHandle {
public:
    SimMenuItem(SimLog& log, const MenuItem& item) : title(item.title), checked_(item.checked), hidden_(item.hidden), log_(log) {}
    void setChecked(bool on) override {
        checked_ = on;
        log_.add("menu.checked " + title + (on ? " on" : " off"));
    }
    bool checked() const override { return checked_; }
    void setHidden(bool hidden) override {
        hidden_ = hidden;
        log_.add("menu.hidden " + title + (hidden ? " yes" : " no"));
    }
    bool hidden() const override { return hidden_; }

    std::string title;

private:
    bool checked_;
    bool hidden_;
    SimLog& log_;
};

// The application object and window system. The test plays the system's application events.
class SimApplication final : public Application {
public:
    explicit SimApplication(SimLog& log) : log_(log) {}

    void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) override { delegate_ = std::move(delegate); }
    void activateIgnoringOtherApps() override;
    bool isActive() const override { return active; }
    void terminate() override;
    void setBadgeCount(std::int64_t count) override;
    void installMainMenu(const MainMenu& menu) override;
    std::shared_ptr<MenuItemHandle> mainMenuItem(MenuAction action) override;
    std::unique_ptr<Window> makeWindow(const WindowSpec& spec, WebView& content) override;

    bool active = false;
    int activations = 0;
    int terminations = 0;
    std::int64_t badge = 0;
    std::optional<MainMenu> menu;

    // The index-th window made, or null when it is gone.
    SimWindow* window(std::size_t index) const;
    std::size_t windowsMade() const { return windows_.size(); }
    // A live handle, once the core has asked for it.
    SimMenuItem* item(MenuAction action) const;
    // The installed item with this title, or null.
    const MenuItem* find(const std::string& title) const;
    // The installed item that carries this action, or null.
    const MenuItem* find(MenuAction action) const;
    // Chooses a controller item of the installed menu; false when there is no such item.
    bool choose(const std::string& title);

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_.lock(); }

private:
    SimLog& log_;
    std::weak_ptr<ApplicationDelegate> delegate_;
    std::map<MenuAction, std::shared_ptr<SimMenuItem>> handles_;
    std::vector<std::pair<SimWindow*, std::weak_ptr<int>>> windows_;
};

}  // namespace brindlow::sim
