#include "app/AppDelegate.h"

namespace brindlow {

void AppDelegate::heardMail(const std::string&, const nlohmann::json&) {}

}  // namespace brindlow
