#include "app/AppDelegate.h"
#include "platform/Weakly.h"

namespace brindlow {

namespace {
using Modifier::command;
using Modifier::control;
using Modifier::option;
using Modifier::shift;

MenuItem standard(std::string title, std::string key, std::uint32_t modifiers, std::string action) {
    MenuItem item;
    item.title = std::move(title);
    item.key = std::move(key);
    item.modifiers = modifiers;
    item.action = std::move(action);
    item.target = MenuTarget::firstResponder;
    return item;
}

MenuItem own(std::string title, std::string key, std::uint32_t modifiers, std::string action,
             std::function<void()> run) {
    auto item = standard(std::move(title), std::move(key), modifiers, std::move(action));
    item.target = MenuTarget::controller;
    item.run = std::move(run);
    return item;
}

const MenuItem separator = MenuItem::separatorItem();

// The submenu and item indexes of the two items other Parts change later.
constexpr std::size_t appMenu = 0;
constexpr std::size_t updateIndex = 1;
constexpr std::size_t loginIndex = 4;
}  // namespace

void AppDelegate::buildMenu() {
    auto self = shared_from_this();
    auto calling = [&self](void (AppDelegate::*action)()) {
        return std::function<void()>(weakly(self, [action](AppDelegate& app) { (app.*action)(); }));
    };

    auto update = own("Update Brindlow…", "", command, "getUpdate", calling(&AppDelegate::getUpdate));
    update.hidden = true;

    MainMenu menu;
    menu.submenus = {
        {"Brindlow",
         {
             standard("About Brindlow", "", command, "orderFrontStandardAboutPanel:"),
             update,
             separator,
             own("Settings…", ",", command, "openSettings", calling(&AppDelegate::openSettings)),
             own("Open at Login", "", command, "toggleLogin", calling(&AppDelegate::toggleLogin)),
             separator,
             standard("Hide Brindlow", "h", command, "hide:"),
             // Hiding other applications and showing them all mean nothing on a Linux desktop; the
             // platform leaves those two out there.
             standard("Hide Others", "h", command | option, "hideOtherApplications:"),
             standard("Show All", "", command, "unhideAllApplications:"),
             separator,
             standard("Quit Brindlow", "q", command, "terminate:"),
         }},
        {"File",
         {
             own("New Email", "n", command, "newEmail", calling(&AppDelegate::newEmail)),
             own("Open in Browser", "o", command | shift, "openInBrowser", calling(&AppDelegate::openInBrowser)),
             separator,
             standard("Close Window", "w", command, "performClose:"),
         }},
        {"Edit",
         {
             standard("Undo", "z", command, "undo:"),
             standard("Redo", "z", command | shift, "redo:"),
             separator,
             standard("Cut", "x", command, "cut:"),
             standard("Copy", "c", command, "copy:"),
             standard("Paste", "v", command, "paste:"),
             standard("Paste and Match Style", "v", command | option | shift, "pasteAsPlainText:"),
             standard("Select All", "a", command, "selectAll:"),
         }},
        {"View",
         {
             own("Reload", "r", command, "reload", calling(&AppDelegate::reload)),
             separator,
             own("Actual Size", "0", command, "zoomReset", calling(&AppDelegate::zoomReset)),
             own("Zoom In", "+", command, "zoomIn", calling(&AppDelegate::zoomIn)),
             own("Zoom Out", "-", command, "zoomOut", calling(&AppDelegate::zoomOut)),
             separator,
             standard("Enter Full Screen", "f", command | control, "toggleFullScreen:"),
         }},
        {"Window",
         {
             standard("Minimize", "m", command, "performMiniaturize:"),
             standard("Zoom", "", command, "performZoom:"),
             separator,
             own("Brindlow", "1", command, "showWindow", calling(&AppDelegate::showWindow)),
         }},
    };
    menu.windowsMenu = menu.submenus.size() - 1;

    platform.app.installMainMenu(menu);
    updateItem = platform.app.mainMenuItem(appMenu, updateIndex);
    loginItem = platform.app.mainMenuItem(appMenu, loginIndex);
}

}  // namespace brindlow
