/*
 * Plays the application object for tests: calls such as activation, badge changes and menu
 * installation update plain fields and add a line to the shared log. Menu handles are made on
 * first request from the installed menu and cached by action until another menu is installed.
 * Windows belong to the caller that asked for them; only a raw pointer and a weak lifetime token
 * are kept here.
 */
#include "SimApplication.h"

namespace brindlow::sim {

void SimApplication::activateIgnoringOtherApps() {
    active = true;
    ++activations;
    log_.add("app.activate");
}

void SimApplication::terminate() {
    ++terminations;
    log_.add("app.terminate");
}

void SimApplication::setBadgeCount(std::int64_t count) {
    badge = count;
    log_.add("app.badge " + std::to_string(count));
}

void SimApplication::installMainMenu(const MainMenu& installed) {
    menu = installed;
    // Handles copy title and state from the menu's items when they are made, so cached ones would
    // show the old menu.
    handles_.clear();
    log_.add("app.installMainMenu");
}

std::shared_ptr<MenuItemHandle> SimApplication::mainMenuItem(MenuAction action) {
    const MenuItem* installed = find(action);
    if (!installed) return nullptr;
    auto& handle = handles_[action];
    if (!handle) handle = std::make_shared<SimMenuItem>(log_, *installed);
    return handle;
}

std::unique_ptr<Window> SimApplication::makeWindow(const WindowSpec& spec, WebView& content) {
    log_.add("app.makeWindow " + spec.title);
    auto window = std::make_unique<SimWindow>(log_, spec, content);
    windows_.emplace_back(window.get(), window->lifetime());
    return window;
}

SimWindow* SimApplication::window(std::size_t index) const {
    // The token expires with the window, so the pointer is handed out only while its object lives.
    // Entries are not removed, which keeps the indexes of later windows stable.
    if (index >= windows_.size() || windows_[index].second.expired()) return nullptr;
    return windows_[index].first;
}

SimMenuItem* SimApplication::item(MenuAction action) const {
    auto it = handles_.find(action);
    return it == handles_.end() ? nullptr : it->second.get();
}

const MenuItem* SimApplication::find(const std::string& title) const {
    if (!menu) return nullptr;
    for (const auto& submenu : menu->submenus)
        for (const auto& item : submenu.items)
            if (!item.separator && item.title == title) return &item;
    return nullptr;
}

const MenuItem* SimApplication::find(MenuAction action) const {
    // Refusing none up front keeps a search by action from returning some item that merely carries
    // no action.
    if (!menu || action == MenuAction::none) return nullptr;
    for (const auto& submenu : menu->submenus)
        for (const auto& item : submenu.items)
            if (!item.separator && item.action == action) return &item;
    return nullptr;
}

bool SimApplication::choose(const std::string& title) {
    const auto* item = find(title);
    // Items with another target or without a run callback are refused before anything is logged.
    if (!item || item->target != MenuTarget::controller || !item->run) return false;
    log_.add("menu.choose " + title);
    item->run();
    return true;
}

}  // namespace brindlow::sim
