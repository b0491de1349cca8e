#pragma once

#include <optional>
#include <string>

namespace brindlow::gtk {

// A window's remembered frame. Wayland gives no position, so only size and maximized state persist.
struct WindowFrame {
    int width = 0;
    int height = 0;
    bool maximized = false;

    friend bool operator==(const WindowFrame&, const WindowFrame&) = default;
};

// Frames stored by autosave name in a small key file, written atomically.
class WindowFrames {
public:
    explicit WindowFrames(std::string path) : path_(std::move(path)) {}

    // The file in the user's state folder.
    static WindowFrames standard();

    std::optional<WindowFrame> load(const std::string& name) const;
    void save(const std::string& name, const WindowFrame& frame) const;

private:
    std::string path_;
};

}  // namespace brindlow::gtk
