#include "app/AppDelegate.h"

namespace brindlow {

bool AppDelegate::runAlert(WebView&, const std::string&, const FrameInfo&, Once<void()>) { return false; }

bool AppDelegate::runConfirm(WebView&, const std::string&, const FrameInfo&, Once<void(bool)>) { return false; }

bool AppDelegate::runPrompt(WebView&, const std::string&, const std::optional<std::string>&, const FrameInfo&,
                            Once<void(std::optional<std::string>)>) {
    return false;
}

bool AppDelegate::runOpenPanel(WebView&, const OpenPanelParameters&, const FrameInfo&,
                               Once<void(std::optional<std::vector<std::string>>)>) {
    return false;
}

void AppDelegate::requestMediaCapture(WebView&, const SecurityOrigin&, const FrameInfo&, MediaCaptureType,
                                      Once<void(PermissionDecision)>) {}

void AppDelegate::pageAskedToClose(WebView&) {}

}  // namespace brindlow
