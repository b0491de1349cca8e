#include "app/AppDelegate.h"

namespace brindlow {

bool AppDelegate::windowShouldClose(Window&) { return false; }

void AppDelegate::windowWillClose(Window&) {}

bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed() { return false; }

bool AppDelegate::applicationShouldHandleReopen(bool) { return true; }

void AppDelegate::applicationDidBecomeActive() {}

void AppDelegate::showWindow() {}

void AppDelegate::zoomIn() {}

void AppDelegate::zoomOut() {}

void AppDelegate::zoomReset() {}

void AppDelegate::openInBrowser() {}

void AppDelegate::openSettings() {}

void AppDelegate::newEmail() {}

}  // namespace brindlow
