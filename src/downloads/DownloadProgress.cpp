/*
 * Empty bodies for the app delegate's download callbacks: calling them changes nothing and tells
 * the page nothing.
 */
#include "app/AppDelegate.h"

namespace brindlow {

void AppDelegate::didFinish(const std::shared_ptr<Download>&) {}

void AppDelegate::didFail(const std::shared_ptr<Download>&) {}

void AppDelegate::tellPage(const std::string&, const std::shared_ptr<Download>&) {}

void AppDelegate::watchProgress() {}

}  // namespace brindlow
