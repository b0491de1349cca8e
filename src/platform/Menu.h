#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brindlow {

// Key-equivalent modifiers; a set is the sum. Command is the platform's primary modifier (Control on
// Linux), so each platform maps these to its own keys.
namespace Modifier {
inline constexpr std::uint32_t command = 0x100000;
inline constexpr std::uint32_t shift = 0x20000;
inline constexpr std::uint32_t control = 0x40000;
inline constexpr std::uint32_t option = 0x80000;
}  // namespace Modifier

// What a menu item does. Standard actions are the platform's to carry out (on the focused window,
// view or application); the others are the shell's own commands.
enum class MenuAction {
    none,
    // standard
    about,
    hide,
    hideOthers,
    showAll,
    quit,
    closeWindow,
    undo,
    redo,
    cut,
    copy,
    paste,
    pasteAndMatchStyle,
    selectAll,
    fullScreen,
    minimize,
    zoom,
    // the shell's own
    update,
    settings,
    openAtLogin,
    newEmail,
    openInBrowser,
    reload,
    actualSize,
    zoomIn,
    zoomOut,
    showWindow,
    copyEmailId,
};

enum class MenuTarget {
    firstResponder,  // a standard action the platform sends to the focused window, view or application
    controller,      // the shell's own command: `run` does it
};

// One item of a platform-neutral menu. A platform may leave out a standard item whose action
// means nothing on it.
struct MenuItem {
    bool separator = false;
    std::string title{};
    std::string key{};              // key equivalent; empty for none
    std::uint32_t modifiers = 0;  // Modifier bits, set even when there is no key
    MenuAction action = MenuAction::none;
    MenuTarget target = MenuTarget::firstResponder;
    std::function<void()> run;    // controller items only
    bool hidden = false;
    bool checked = false;

    static MenuItem separatorItem() {
        MenuItem item;
        item.separator = true;
        return item;
    }
};

struct Submenu {
    std::string title{};
    std::vector<MenuItem> items{};
};

// The application's menu bar: one entry per submenu, in order.
struct MainMenu {
    std::vector<Submenu> submenus{};
    std::size_t windowsMenu = 0;  // the submenu where the platform lists open windows
};

// A live item of the installed menu, for the states that change after it is built.
class MenuItemHandle {
public:
    virtual ~MenuItemHandle() = default;
    virtual void setChecked(bool on) = 0;
    virtual bool checked() const = 0;
    virtual void setHidden(bool hidden) = 0;
    virtual bool hidden() const = 0;
};

}  // namespace brindlow
