#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Once.h"
#include "platform/Sheets.h"

namespace brindlow {

class Window;

struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

// How a window is made. Every window of the shell is titled, closable, minimisable and resizable,
// is not released when closed, and is never merged into tabs.
struct WindowSpec {
    Size contentSize{};
    Size minimumSize{};
    std::string title{};
    bool centred = true;
    // The platform stores the window's frame under this name and restores it at the next start; a
    // stored frame wins over the centring.
    std::optional<std::string> frameAutosaveName{};
};

// A bar across the top of a window, above its content; the window stays usable meanwhile. The
// first button is the one the message leads to.
struct WindowBanner {
    std::string message{};
    std::string informative{};
    std::vector<std::string> buttons{};
};

class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    // The user (or performClose) asks to close it: false keeps it open.
    virtual bool windowShouldClose(Window& window) = 0;
    virtual void windowWillClose(Window& window) = 0;
};

// A top-level window showing one web view. Main thread only.
class Window {
public:
    virtual ~Window() = default;
    virtual void setDelegate(std::weak_ptr<WindowDelegate> delegate) = 0;

    virtual void makeKeyAndOrderFront() = 0;
    virtual void orderOut() = 0;  // hides it; it keeps its frame and content
    virtual bool isVisible() const = 0;
    virtual bool isKey() const = 0;

    virtual void setTitle(const std::string& title) = 0;
    virtual std::string title() const = 0;

    // Closes it as the user would: asks the delegate first.
    virtual void performClose() = 0;
    // Closes it without asking.
    virtual void close() = 0;

    // Sheets, each answered exactly once. A window shows one sheet at a time, and only while it is
    // shown itself: a sheet of a hidden window waits (attached all the same) until the window shows.
    virtual bool hasSheet() const = 0;
    virtual void showAlert(const AlertSheet& alert, Once<void(std::optional<std::size_t> button)> done) = 0;
    virtual void showTextPrompt(const TextPromptSheet& prompt,
                                Once<void(std::optional<std::size_t> button, std::string text)> done) = 0;
    // Absolute paths of the chosen files, or none when cancelled.
    virtual void showOpenPanel(const OpenPanel& panel, Once<void(std::optional<std::vector<std::string>>)> done) = 0;

    // Shows the banner until one of its buttons is chosen (answered with its index, and the banner
    // goes) or the window goes away (dropped unanswered). One banner at a time: a new one replaces
    // the one up, whose answer is dropped.
    virtual void showBanner(const WindowBanner& banner, Once<void(std::size_t button)> done) = 0;
};

}  // namespace brindlow
