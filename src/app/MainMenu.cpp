/*
 * Builds the application's menu bar and hands it to the platform. An entry is either a standard
 * one, sent to the first responder without a callback, or one of the application's own, whose
 * callback runs code on AppDelegate. The whole menu value is assembled and installed first; only
 * then are the installed update and login items fetched by their MenuAction, because later changes
 * must reach those and not the local copies.
 */
#include "app/AppDelegate.h"
#include "platform/Weakly.h"

namespace brindlow {

namespace {
using Modifier::command;
using Modifier::control;
using Modifier::option;
using Modifier::shift;

MenuItem standard(std::string title, std::string key, std::uint32_t modifiers, MenuAction action) {
    MenuItem item;
    item.title = std::move(title);
    item.key = std::move(key);
    item.modifiers = modifiers;
    item.action = action;
    item.target = MenuTarget::firstResponder;
    return item;
}

MenuItem own(std::string title, std::string key, std::uint32_t modifiers, MenuAction action,
             std::function<void()> run) {
    auto item = standard(std::move(title), std::move(key), modifiers, action);
    item.target = MenuTarget::controller;
    item.run = std::move(run);
    return item;
}

const MenuItem separator = MenuItem::separatorItem();

}  // namespace

// Needs this object to be owned by a shared_ptr already, since shared_from_this() throws
// std::bad_weak_ptr otherwise; it therefore cannot be called from the constructor. update_ must be
// set too, as it is used below without a check.
void AppDelegate::buildMenu() {
    auto self = shared_from_this();
    // Turns a member function without arguments into a menu callback. It captures self by
    // reference, which holds because it is called only while this function runs; the callback it
    // returns captures action by value.
    auto calling = [&self](void (AppDelegate::*action)()) {
        return std::function<void()>(weakly(self, [action](AppDelegate& app) { (app.*action)(); }));
    };

    // calling() does not fit here, as getUpdate() is called on update_ and not on AppDelegate
    // itself.
    auto getUpdate = own("Update Brindlow…", "", command, MenuAction::update,
                         std::function<void()>(weakly(self, [](AppDelegate& app) { app.update_->getUpdate(); })));
    // Set before the item is copied into the list below; a later change to this local would not
    // reach the menu.
    getUpdate.hidden = true;

    MainMenu menu;
    menu.submenus = {
        {"Brindlow",
         {
             standard("About Brindlow", "", command, MenuAction::about),
             getUpdate,
             separator,
             own("Settings…", ",", command, MenuAction::settings, calling(&AppDelegate::openSettings)),
             own("Open at Login", "", command, MenuAction::openAtLogin, calling(&AppDelegate::toggleLogin)),
             separator,
             standard("Hide Brindlow", "h", command, MenuAction::hide),
             // Hiding other applications and showing them all mean nothing on a Linux desktop; the
             // platform leaves those two out there.
             standard("Hide Others", "h", command | option, MenuAction::hideOthers),
             standard("Show All", "", command, MenuAction::showAll),
             separator,
             standard("Quit Brindlow", "q", command, MenuAction::quit),
         }},
        {"File",
         {
             own("New Email", "n", command, MenuAction::newEmail, calling(&AppDelegate::newEmail)),
             own("Open in Browser", "o", command | shift, MenuAction::openInBrowser, calling(&AppDelegate::openInBrowser)),
             separator,
             standard("Close Window", "w", command, MenuAction::closeWindow),
         }},
        {"Edit",
         {
             standard("Undo", "z", command, MenuAction::undo),
             standard("Redo", "z", command | shift, MenuAction::redo),
             separator,
             standard("Cut", "x", command, MenuAction::cut),
             standard("Copy", "c", command, MenuAction::copy),
             standard("Paste", "v", command, MenuAction::paste),
             standard("Paste and Match Style", "v", command | option | shift, MenuAction::pasteAndMatchStyle),
             standard("Select All", "a", command, MenuAction::selectAll),
         }},
        {"View",
         {
             own("Reload", "r", command, MenuAction::reload, std::function<void()>(weakly(self, [](AppDelegate& app) {
                     // web_ is tested when the item is chosen, not when the menu is built, so the
                     // menu may exist before the web view does.
                     if (app.web_) app.web_->reload();
                 }))),
             separator,
             own("Actual Size", "0", command, MenuAction::actualSize, calling(&AppDelegate::zoomReset)),
             own("Zoom In", "+", command, MenuAction::zoomIn, calling(&AppDelegate::zoomIn)),
             own("Zoom Out", "-", command, MenuAction::zoomOut, calling(&AppDelegate::zoomOut)),
             separator,
             standard("Enter Full Screen", "f", command | control, MenuAction::fullScreen),
         }},
        {"Window",
         {
             standard("Minimize", "m", command, MenuAction::minimize),
             standard("Zoom", "", command, MenuAction::zoom),
             separator,
             own("Brindlow", "1", command, MenuAction::showWindow, calling(&AppDelegate::showWindow)),
         }},
    };
    // Relies on Window staying the last submenu: with the five above this is index 4.
    menu.windowsMenu = menu.submenus.size() - 1;

    platform_.app.installMainMenu(menu);
    update_->setUpdateItem(platform_.app.mainMenuItem(MenuAction::update));
    loginItem_ = platform_.app.mainMenuItem(MenuAction::openAtLogin);
}

}  // namespace brindlow
