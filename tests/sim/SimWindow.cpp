/*
 * Plays a window in memory: calls from the core change plain fields and add log lines, and sheets
 * wait in a queue until the test ends the oldest. A close by the user first asks the delegate
 * through windowShouldClose(), while close() skips that question and goes straight to
 * windowWillClose(). Completions are taken out of the window before they run, so one of them can
 * put up a new sheet or banner.
 */
#include "SimWindow.h"

namespace brindlow::sim {

// The title comes from the spec member, not the moved-from parameter, which relies on spec being
// declared before currentTitle.
SimWindow::SimWindow(SimLog& log, WindowSpec spec_, WebView& content_)
    : spec(std::move(spec_)), content(&content_), currentTitle(spec.title), log_(log) {}

void SimWindow::setDelegate(std::weak_ptr<WindowDelegate> delegate) {
    delegate_ = std::move(delegate);
    log_.add("window.delegate");
}

void SimWindow::makeKeyAndOrderFront() {
    visible = true;
    key = true;
    log_.add("window.makeKeyAndOrderFront");
}

void SimWindow::orderOut() {
    visible = false;
    key = false;
    log_.add("window.orderOut");
}

void SimWindow::setTitle(const std::string& title) {
    currentTitle = title;
    titles.push_back(title);
    log_.add("window.title " + title);
}

void SimWindow::performClose() {
    log_.add("window.performClose");
    userCloses();
}

void SimWindow::close() {
    if (closed) return;
    log_.add("window.close");
    // Told before the fields change, so the delegate still sees the window's visible and key
    // state.
    if (auto d = delegate_.lock()) d->windowWillClose(*this);
    closed = true;
    visible = false;
    key = false;
}

bool SimWindow::userCloses() {
    // A missing delegate counts as consent; only a live one that returns false keeps the window
    // open.
    if (auto d = delegate_.lock(); d && !d->windowShouldClose(*this)) return false;
    close();
    return true;
}

void SimWindow::showAlert(const AlertSheet& alert, Once<void(std::optional<std::size_t> button)> done) {
    Sheet sheet;
    sheet.kind = Sheet::Kind::alert;
    sheet.alert = alert;
    sheet.alertDone = std::move(done);
    sheets.push_back(std::move(sheet));
    log_.add("window.alert " + alert.message);
}

void SimWindow::showTextPrompt(const TextPromptSheet& prompt,
                               Once<void(std::optional<std::size_t> button, std::string text)> done) {
    Sheet sheet;
    sheet.kind = Sheet::Kind::prompt;
    sheet.prompt = prompt;
    sheet.promptDone = std::move(done);
    sheets.push_back(std::move(sheet));
    log_.add("window.prompt " + prompt.message);
}

void SimWindow::showOpenPanel(const OpenPanel& panel, Once<void(std::optional<std::vector<std::string>>)> done) {
    Sheet sheet;
    sheet.kind = Sheet::Kind::openPanel;
    sheet.panel = panel;
    sheet.panelDone = std::move(done);
    sheets.push_back(std::move(sheet));
    log_.add("window.openPanel");
}

void SimWindow::showBanner(const WindowBanner& shown, Once<void(std::size_t button)> done) {
    // Replaces a banner still up, whose completion is then dropped uncalled.
    banner = shown;
    bannerDone_ = std::move(done);
    log_.add("window.banner " + shown.message);
}

bool SimWindow::pressBannerButton(std::size_t button) {
    if (!banner || button >= banner->buttons.size()) return false;
    banner.reset();
    auto done = std::move(bannerDone_);
    done(button);
    return true;
}

bool SimWindow::pressButton(std::optional<std::size_t> button, std::optional<std::string> typed) {
    // Only the front sheet counts: an open panel there refuses the press even when an alert waits
    // behind it.
    if (sheets.empty() || sheets.front().kind == Sheet::Kind::openPanel) return false;
    auto sheet = std::move(sheets.front());
    sheets.pop_front();
    if (sheet.kind == Sheet::Kind::alert) {
        sheet.alertDone(button);
    } else {
        // Without typed text the prompt's initial text is reported, as if the field had been left
        // alone.
        sheet.promptDone(button, typed ? std::move(*typed) : sheet.prompt.text);
    }
    return true;
}

bool SimWindow::choose(std::optional<std::vector<std::string>> paths) {
    if (sheets.empty() || sheets.front().kind != Sheet::Kind::openPanel) return false;
    auto sheet = std::move(sheets.front());
    sheets.pop_front();
    sheet.panelDone(std::move(paths));
    return true;
}

}  // namespace brindlow::sim
