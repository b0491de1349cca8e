#include <algorithm>

#include "app/AppDelegate.h"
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

void AppDelegate::applicationDidBecomeActive() { checkBanners(); }

void AppDelegate::showWindow() {
    if (window) window->makeKeyAndOrderFront();
    platform.app.activateIgnoringOtherApps();
}

void AppDelegate::zoomIn() {
    if (web) web->setPageZoom(std::min(web->pageZoom() + zoomStep, zoomMost));
}

void AppDelegate::zoomOut() {
    if (web) web->setPageZoom(std::max(web->pageZoom() - zoomStep, zoomLeast));
}

void AppDelegate::zoomReset() {
    if (web) web->setPageZoom(1.0);
}

void AppDelegate::openInBrowser() {
    auto url = web ? web->url() : std::nullopt;
    platform.opener.open(isLocal(url) ? *url : settings().site);
}

void AppDelegate::openSettings() { go("#/settings"); }

void AppDelegate::newEmail() { go("#/new"); }

}  // namespace brindlow
