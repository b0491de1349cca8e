#include "app/AppDelegate.h"

namespace brindlow {

std::vector<MenuItem> AppDelegate::contextMenuItems(WebView&) { return {}; }

void AppDelegate::go(const std::string&) {}

void AppDelegate::open(const std::string&) {}

void AppDelegate::open(const std::string&, const std::string&) {}

}  // namespace brindlow
