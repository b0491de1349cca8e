#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Menu.h"
#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

// What the menu's standard (first-responder) actions do on this platform; the application
// supplies them. An action with no entry here is left out of the menu.
using StandardActions = std::map<MenuAction, std::function<void()>>;

// The core's main menu as a GMenu model on the application, with application actions for its
// items and <Primary> accelerators for their keys.
class MenuBar {
public:
    MenuBar(GtkApplication* app, const MainMenu& menu, const StandardActions& standard);
    MenuBar(const MenuBar&) = delete;
    MenuBar& operator=(const MenuBar&) = delete;
    ~MenuBar();

    // The live item that carries `action`; null for none.
    std::shared_ptr<MenuItemHandle> item(MenuAction action);
    // The section of the windows menu the application fills with its open windows.
    GMenu* windowsSection() const { return windowsSection_.get(); }

private:
    struct Entry;
    class Handle;

    void addItem(GMenu* section, const MenuItem& item, std::size_t submenu, std::size_t index,
                 const StandardActions& standard);
    static void onActivate(GSimpleAction* action, GVariant* parameter, gpointer entry);

    GtkApplication* app_;  // outlives the menu bar
    Ref<GMenu> model_;
    Ref<GMenu> windowsSection_;
    std::vector<std::shared_ptr<Entry>> entries_;
};

// The GTK accelerator for a key equivalent with the core's modifier bits ("" for none), and the
// extra accelerators commonly used for the same key on Linux keyboards.
std::vector<std::string> acceleratorsFor(const std::string& key, std::uint32_t modifiers);

}  // namespace brindlow::gtk
