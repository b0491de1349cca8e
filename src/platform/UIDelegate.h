#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Frame.h"
#include "platform/Menu.h"
#include "platform/NavigationDelegate.h"
#include "platform/Once.h"

namespace brindlow {

class WebView;

// What a page asks to capture, or to learn about the devices it could capture from.
enum class MediaCaptureType {
    camera,
    microphone,
    cameraAndMicrophone,
    display,    // the screen or a window of it; the desktop still asks the user which
    deviceInfo  // the names of the cameras and microphones
};
enum class PermissionDecision { deny, grant };

struct OpenPanelParameters {
    bool allowsMultipleSelection = false;
    bool allowsDirectories = false;
};

// The UI callbacks of one web view, all on the main thread. A panel callback that answers false
// drops the completion unused and leaves the panel to the engine's default; one that answers true calls
// its completion exactly once.
class UIDelegate {
public:
    virtual ~UIDelegate() = default;

    // The page asked for a new window (window.open, a link with a target). No new view is ever
    // made: the page never gets a second window.
    virtual void newWindowRequested(WebView& web, const NavigationAction& action) = 0;

    virtual bool runAlert(WebView&, const std::string& /*message*/, const FrameInfo&, Once<void()>) { return false; }
    virtual bool runConfirm(WebView&, const std::string& /*message*/, const FrameInfo&, Once<void(bool)>) {
        return false;
    }
    virtual bool runPrompt(WebView&, const std::string& /*prompt*/, const std::optional<std::string>& /*defaultText*/,
                           const FrameInfo&, Once<void(std::optional<std::string>)>) {
        return false;
    }
    // The page's beforeunload handler asks whether to leave it: true leaves. The page's own text is
    // not given, as browsers no longer show it.
    virtual bool runBeforeUnloadConfirm(WebView&, const FrameInfo&, Once<void(bool)>) { return false; }
    // Answers absolute file paths, or none when the user cancelled.
    virtual bool runOpenPanel(WebView&, const OpenPanelParameters&, const FrameInfo&,
                              Once<void(std::optional<std::vector<std::string>>)>) {
        return false;
    }

    // Camera, microphone, the screen, or the list of devices. The platform must give the asking
    // frame and origin truthfully, or deny the request itself without asking.
    virtual void requestMediaCapture(WebView& web, const SecurityOrigin& origin, const FrameInfo& frame,
                                     MediaCaptureType type, Once<void(PermissionDecision)> decision) = 0;

    // The page asked to close its window.
    virtual void pageAskedToClose(WebView& web) = 0;

    // Items to put at the top of the context menu about to open, above the engine's own.
    virtual std::vector<MenuItem> contextMenuItems(WebView&) { return {}; }
};

}  // namespace brindlow
