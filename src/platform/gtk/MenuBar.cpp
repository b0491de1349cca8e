/*
 * Turns the core's menu description into a GMenu tree plus application actions that run its
 * commands. The constructor walks the submenus and hands their items to addItem, which makes a
 * named action and a menu item tied to it by that name. Activating the item reaches onActivate
 * with the Entry, whose command then runs. Entries are shared between the menu bar and the handles
 * given out by item(), so a handle changes what the menu shows by working on the entry's action.
 */
#include "platform/gtk/MenuBar.h"

#include <algorithm>

#include "platform/gtk/SignalConnection.h"

namespace brindlow::gtk {

// Builds a modifier prefix and puts it before each GTK name of the key: "+" with command gives
// Primary with plus, equal and KP_Add, and "T" with command gives Primary with t. An empty key
// gives an empty list. The order of the names matters, since addItem shows only the first one for
// editing keys.
std::vector<std::string> acceleratorsFor(const std::string& key, std::uint32_t modifiers) {
    if (key.empty()) return {};
    static const std::map<std::string, std::vector<std::string>> names{
        {",", {"comma"}}, {".", {"period"}}, {"+", {"plus", "equal", "KP_Add"}},
        {"-", {"minus", "KP_Subtract"}}, {"0", {"0", "KP_0"}}, {"=", {"equal"}}};
    std::string prefix;
    if (modifiers & Modifier::command) prefix += "<Primary>";
    if (modifiers & Modifier::shift) prefix += "<Shift>";
    if (modifiers & Modifier::option) prefix += "<Alt>";
    // Control is the primary modifier here already; the fourth modifier goes to the Super key.
    if (modifiers & Modifier::control) prefix += "<Super>";
    std::vector<std::string> accelerators;
    const auto named = names.find(key);
    if (named != names.end()) {
        for (const std::string& name : named->second) accelerators.push_back(prefix + name);
    } else {
        std::string lower = key;
        // Only ASCII letters change, so the bytes of a multi-byte UTF-8 key pass through
        // untouched. A capital letter does not add Shift; only the modifier bit does.
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        accelerators.push_back(prefix + lower);
    }
    return accelerators;
}

// State of one live menu item. It sits behind a shared_ptr so that its address stays put while
// entries_ grows: the activate signal carries a raw pointer to it.
struct MenuBar::Entry {
    MenuAction menuAction = MenuAction::none;
    Ref<GSimpleAction> action;
    std::string name;
    std::function<void()> run;
    bool checked = false;
    bool hidden = false;
    SignalConnection activated;
};

class MenuBar::Handle final : public MenuItemHandle {
public:
    Handle(GtkApplication* app, std::shared_ptr<Entry> entry) : app_(app), entry_(std::move(entry)) {}

    void setChecked(bool on) override {
        entry_->checked = on;
        // A plain action shows no check mark: the item becomes a stateful one the first time.
        if (!g_action_get_state_type(G_ACTION(entry_->action.get()))) {
            // The new action takes the old name, so the menu item, which refers to its action by
            // name, finds it without being rebuilt. The signal has to be connected again because
            // it belonged to the old action object, and the enabled flag is carried over or a
            // hidden item would reappear.
            g_action_map_remove_action(G_ACTION_MAP(app_), entry_->name.c_str());
            entry_->activated.disconnect();
            entry_->action = Ref<GSimpleAction>::adopt(
                g_simple_action_new_stateful(entry_->name.c_str(), nullptr, g_variant_new_boolean(on)));
            g_simple_action_set_enabled(entry_->action.get(), !entry_->hidden);
            entry_->activated = SignalConnection(entry_->action.get(), "activate", G_CALLBACK(onActivate), entry_.get());
            g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(entry_->action.get()));
            return;
        }
        // With a handler connected to activate, GLib does not toggle a boolean state by itself, so
        // a click leaves the check mark alone until the command calls this.
        g_simple_action_set_state(entry_->action.get(), g_variant_new_boolean(on));
    }
    bool checked() const override { return entry_->checked; }
    void setHidden(bool hidden) override {
        entry_->hidden = hidden;
        // The menu item is marked to hide when its action is disabled, so this takes it out of
        // view and also stops its accelerator from running the command.
        g_simple_action_set_enabled(entry_->action.get(), !hidden);
    }
    bool hidden() const override { return entry_->hidden; }

private:
    GtkApplication* app_;
    std::shared_ptr<Entry> entry_;
};

MenuBar::MenuBar(GtkApplication* app, const MainMenu& menu, const StandardActions& standard)
    : app_(app), model_(Ref<GMenu>::adopt(g_menu_new())) {
    for (std::size_t s = 0; s < menu.submenus.size(); ++s) {
        const Submenu& submenu = menu.submenus[s];
        auto items = Ref<GMenu>::adopt(g_menu_new());
        auto section = Ref<GMenu>::adopt(g_menu_new());
        for (std::size_t i = 0; i < submenu.items.size(); ++i) {
            const MenuItem& item = submenu.items[i];
            // A separator closes the section gathered so far; the menu shows sections apart from
            // each other. An empty section stays open instead, so leading, doubled or trailing
            // separators add nothing: A, separator, separator, B gives the two sections A and B.
            // The same holds when addItem left out the items in between.
            if (item.separator) {
                if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0) {
                    g_menu_append_section(items.get(), nullptr, G_MENU_MODEL(section.get()));
                    section = Ref<GMenu>::adopt(g_menu_new());
                }
                continue;
            }
            addItem(section.get(), item, s, i, standard);
        }
        if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0)
            g_menu_append_section(items.get(), nullptr, G_MENU_MODEL(section.get()));
        // This section starts empty but stays linked, so items appended to it later show up in the
        // menu. If windowsMenu matches no submenu index, windowsSection() stays null.
        if (s == menu.windowsMenu) {
            windowsSection_ = Ref<GMenu>::adopt(g_menu_new());
            g_menu_append_section(items.get(), nullptr, G_MENU_MODEL(windowsSection_.get()));
        }
        g_menu_append_submenu(model_.get(), submenu.title.c_str(), G_MENU_MODEL(items.get()));
    }
    gtk_application_set_menubar(app_, G_MENU_MODEL(model_.get()));
}

MenuBar::~MenuBar() {
    // Actions are removed by name, and names depend only on an item's position. A second menu bar
    // on the same application would therefore lose its actions of the same names here, so the old
    // one has to go before the new one is made.
    for (auto& entry : entries_) {
        entry->activated.disconnect();
        g_action_map_remove_action(G_ACTION_MAP(app_), entry->name.c_str());
    }
    // Once the application has stopped running it is no longer registered and has no menu bar to drop.
    if (g_application_get_is_registered(G_APPLICATION(app_))) gtk_application_set_menubar(app_, nullptr);
}

void MenuBar::addItem(GMenu* section, const MenuItem& item, std::size_t submenu, std::size_t index,
                      const StandardActions& standard) {
    std::function<void()> run;
    // A controller item is kept even if its command is empty, and activating it then does nothing.
    // A standard action without a command ends here, before any action or entry exists for it.
    if (item.target == MenuTarget::controller) {
        run = item.run;
    } else {
        const auto found = standard.find(item.action);
        if (found == standard.end() || !found->second) return;
        run = found->second;
    }

    auto entry = std::make_shared<Entry>();
    // The indices count separators and left-out items too, so a name is unique within the menu:
    // the third item of the first submenu is "menu-0-2".
    entry->name = "menu-" + std::to_string(submenu) + "-" + std::to_string(index);
    entry->menuAction = item.action;
    entry->run = std::move(run);
    entry->checked = item.checked;
    entry->hidden = item.hidden;
    entry->action = item.checked ? Ref<GSimpleAction>::adopt(g_simple_action_new_stateful(
                                       entry->name.c_str(), nullptr, g_variant_new_boolean(TRUE)))
                                 : Ref<GSimpleAction>::adopt(g_simple_action_new(entry->name.c_str(), nullptr));
    g_simple_action_set_enabled(entry->action.get(), !item.hidden);
    entry->activated = SignalConnection(entry->action.get(), "activate", G_CALLBACK(onActivate), entry.get());
    g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(entry->action.get()));

    // The action map knows the bare name, while menu items and accelerators address the same
    // action with the "app." prefix.
    const std::string detailed = "app." + entry->name;
    auto menuItem = Ref<GMenuItem>::adopt(g_menu_item_new(item.title.c_str(), detailed.c_str()));
    g_menu_item_set_attribute(menuItem.get(), "hidden-when", "s", "action-disabled");
    std::vector<std::string> accelerators = acceleratorsFor(item.key, item.modifiers);
    // Full screen takes F11 whatever key the core gives, even none.
    if (item.action == MenuAction::fullScreen) accelerators = {"F11"};
    if (!accelerators.empty()) {
        // Editing keys belong to the focused text or page, which handles them itself (the engine view
        // does undo and redo through a script of its own); the menu only shows them. An application
        // shortcut would take the key before the page sees it.
        if (item.action == MenuAction::pasteAndMatchStyle) accelerators = {"<Primary><Shift>v"};
        const bool pageOwnsTheKey = item.target == MenuTarget::firstResponder &&
                                    (item.action == MenuAction::undo || item.action == MenuAction::redo ||
                                     item.action == MenuAction::cut || item.action == MenuAction::copy ||
                                     item.action == MenuAction::paste || item.action == MenuAction::pasteAndMatchStyle ||
                                     item.action == MenuAction::selectAll);
        if (pageOwnsTheKey) {
            g_menu_item_set_attribute(menuItem.get(), "accel", "s", accelerators.front().c_str());
        } else {
            // GTK reads the list up to the null. The strings still belong to accelerators, which
            // has to live through the call.
            std::vector<const char*> list;
            for (const std::string& a : accelerators) list.push_back(a.c_str());
            list.push_back(nullptr);
            gtk_application_set_accels_for_action(app_, detailed.c_str(), list.data());
        }
    }
    g_menu_append_item(section, menuItem.get());
    entries_.push_back(std::move(entry));
}

void MenuBar::onActivate(GSimpleAction*, GVariant*, gpointer entry) {
    // Copied first: the command may rebuild the menu that owns this entry.
    auto run = static_cast<Entry*>(entry)->run;
    if (run) run();
}

std::shared_ptr<MenuItemHandle> MenuBar::item(MenuAction action) {
    // Entries are searched in menu order, so the first item wins if several carry the action.
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [action](const auto& entry) { return entry->menuAction == action; });
    if (found == entries_.end()) return nullptr;
    return std::make_shared<Handle>(app_, *found);
}

}  // namespace brindlow::gtk
