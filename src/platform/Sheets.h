#pragma once

#include <string>
#include <vector>

namespace brindlow {

// An alert shown as a sheet on a window. Without buttons the platform adds its single default one.
// The answer is the index of the button that ended it (0 is the first), or none when it was
// dismissed without one.
struct AlertSheet {
    std::string message{};
    std::string informative{};
    std::vector<std::string> buttons{};
    // Who asks, when it is not the app itself: shown as the sheet's title and above its message.
    std::string title{};
};

// An alert with a single-line text field, which has the focus when the sheet opens.
struct TextPromptSheet {
    std::string message{};
    std::string text{};  // what the field holds at first
    double fieldWidth = 320;
    double fieldHeight = 24;
    std::vector<std::string> buttons{};
    // Who asks, when it is not the app itself: shown as the sheet's title and above its message.
    std::string title{};
};

// A panel for choosing files or folders.
struct OpenPanel {
    bool allowsMultipleSelection = false;
    bool canChooseDirectories = false;
    bool canChooseFiles = true;
};

}  // namespace brindlow
