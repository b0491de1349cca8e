#include "web/MailView.h"

#include <string>

#include "web/PageOrigin.h"

namespace brindlow {

namespace {
// The buttons of confirm and prompt sheets, in this order; the first answers yes.
const std::vector<std::string>& okCancel() {
    static const std::vector<std::string> buttons = {"OK", "Cancel"};
    return buttons;
}

// Who a page dialog says it comes from: nobody for the app's own frames, whose dialogs are the app's
// own sheets; the origin of any other frame, as browsers name it, so that no other site's dialog can
// pass for the app's (a password confirmation, say).
std::string askedBy(const FrameInfo& frame) {
    const SecurityOrigin& origin = frame.securityOrigin;
    if (frame.isMainFrame || fromApp(origin)) return {};
    if (origin.host.empty()) return "An embedded page says";
    return origin.host + (origin.port != 0 ? ":" + std::to_string(origin.port) : std::string()) + " says";
}
}  // namespace

bool MailView::runAlert(WebView&, const std::string& message, const FrameInfo& frame, Once<void()> done) {
    Window* window = shell_.mainWindow();
    if (!window) return false;
    window->showAlert(AlertSheet{.message = message, .informative = {}, .buttons = {}, .title = askedBy(frame)},
                      [done = std::move(done)](std::optional<std::size_t>) mutable { done(); });
    return true;
}

bool MailView::runConfirm(WebView&, const std::string& message, const FrameInfo& frame, Once<void(bool)> done) {
    Window* window = shell_.mainWindow();
    if (!window) return false;
    window->showAlert(AlertSheet{.message = message, .informative = {}, .buttons = okCancel(), .title = askedBy(frame)},
                      [done = std::move(done)](std::optional<std::size_t> button) mutable { done(button == 0U); });
    return true;
}

bool MailView::runPrompt(WebView&, const std::string& prompt, const std::optional<std::string>& defaultText,
                         const FrameInfo& frame, Once<void(std::optional<std::string>)> done) {
    Window* window = shell_.mainWindow();
    if (!window) return false;
    const TextPromptSheet sheet{
        .message = prompt, .text = defaultText.value_or(""), .buttons = okCancel(), .title = askedBy(frame)};
    window->showTextPrompt(sheet, [done = std::move(done)](std::optional<std::size_t> button, std::string text) mutable {
        done(button == 0U ? std::optional<std::string>(std::move(text)) : std::nullopt);
    });
    return true;
}

// Asked like a confirm, in the shell's own words: a sheet the user sees and answers, never the
// engine's own dialog, which would hold up the shell's loads out of sight.
bool MailView::runBeforeUnloadConfirm(WebView&, const FrameInfo&, Once<void(bool)> done) {
    Window* window = shell_.mainWindow();
    if (!window) return false;
    const AlertSheet sheet{.message = "Leave this page?",
                           .informative = "Changes you made may not be saved.",
                           .buttons = {"Leave", "Stay"}};
    window->showAlert(sheet, [done = std::move(done)](std::optional<std::size_t> button) mutable { done(button == 0U); });
    return true;
}

bool MailView::runOpenPanel(WebView&, const OpenPanelParameters& parameters, const FrameInfo&,
                            Once<void(std::optional<std::vector<std::string>>)> done) {
    Window* window = shell_.mainWindow();
    if (!window) return false;
    // A request for directories picks directories only.
    const OpenPanel panel{.allowsMultipleSelection = parameters.allowsMultipleSelection,
                          .canChooseDirectories = parameters.allowsDirectories,
                          .canChooseFiles = !parameters.allowsDirectories};
    window->showOpenPanel(panel, std::move(done));
    return true;
}

// Calls run in call windows; the main web view never gets the camera or microphone.
void MailView::requestMediaCapture(WebView&, const SecurityOrigin&, const FrameInfo&, MediaCaptureType,
                                   Once<void(PermissionDecision)> decision) {
    decision(PermissionDecision::deny);
}

void MailView::pageAskedToClose(WebView&) {}

}  // namespace brindlow
