#include "app/AppDelegate.h"

namespace brindlow {

WebConfiguration AppDelegate::mailConfiguration() {
    WebConfiguration configuration;
    configuration.allowsAllStorage = true;
    auto self = weak_from_this();
    configuration.handlers = {
        {"emailFrame", ContentWorld::page, false, self},
        {"mailSounded", ContentWorld::page, false, self},
        {"signIn", ContentWorld::page, false, self},
        {"brindlowKey", ContentWorld::page, true, self},
    };
    return configuration;
}

}  // namespace brindlow
