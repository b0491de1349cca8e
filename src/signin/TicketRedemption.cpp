#include "app/AppDelegate.h"

namespace brindlow {

void AppDelegate::openUrls(const std::vector<Url>&) {}

void AppDelegate::connect(const Url&) {}

}  // namespace brindlow
