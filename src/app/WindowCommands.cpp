/*
 * Handles window events and the commands behind several menu items. Closing only hides the window
 * and does not end the application; showWindow() brings it back, also on reopen. The zoom commands
 * do nothing while there is no web view, and openInBrowser() falls back to the configured site.
 */
#include <algorithm>

#include "app/AppDelegate.h"
#include "base/Settings.h"
#include "site/Classification.h"

namespace brindlow {

namespace {
constexpr double zoomStep = 0.1;
constexpr double zoomMost = 2.0;
constexpr double zoomLeast = 0.6;
}  // namespace

// The main window is never closed, only hidden, so the page and the frame survive.
bool AppDelegate::windowShouldClose(Window& closing) {
    closing.orderOut();
    return false;
}

void AppDelegate::windowWillClose(Window&) {}

bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed() { return false; }

bool AppDelegate::applicationShouldHandleReopen(bool) {
    showWindow();
    return true;
}

void AppDelegate::applicationDidBecomeActive() { poller_->checkBanners(); }

void AppDelegate::openUrls(const std::vector<Url>& urls) { browserSignIn_->open(urls); }

void AppDelegate::showWindow() {
    if (window_) window_->makeKeyAndOrderFront();
    platform_.app.activateIgnoringOtherApps();
}

// A step is clamped rather than refused: from 1.95 it goes to 2.0, not 2.05.
void AppDelegate::zoomIn() {
    if (web_) web_->page().setPageZoom(std::min(web_->page().pageZoom() + zoomStep, zoomMost));
}

void AppDelegate::zoomOut() {
    if (web_) web_->page().setPageZoom(std::max(web_->page().pageZoom() - zoomStep, zoomLeast));
}

void AppDelegate::zoomReset() {
    if (web_) web_->page().setPageZoom(1.0);
}

void AppDelegate::openInBrowser() {
    auto url = web_ ? web_->url() : std::nullopt;
    // isLocal() must refuse an absent address, since url is dereferenced once it accepts.
    platform_.opener.open(isLocal(url) ? *url : settings().site);
}

void AppDelegate::openSettings() { go("#/settings"); }

void AppDelegate::newEmail() { go("#/new"); }

}  // namespace brindlow
