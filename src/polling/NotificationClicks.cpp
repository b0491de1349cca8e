#include "app/AppDelegate.h"
#include "platform/Weakly.h"
#include "polling/ClickRoute.h"

namespace brindlow {

void AppDelegate::didReceive(const UserInfo& userInfo, Once<void()> done) {
    platform.mainQueue.post(weakly(shared_from_this(), [route = clickRoute(userInfo)](AppDelegate& self) {
        switch (route.kind) {
        case ClickRoute::Kind::installer:
            self.platform.opener.open(settings().macDownload);
            break;
        case ClickRoute::Kind::companyPage:
            self.open(route.path, route.company);
            break;
        case ClickRoute::Kind::page:
            self.open(route.path);
            break;
        case ClickRoute::Kind::mailPlace:
            self.go(route.path);
            break;
        }
    }));
    done();
}

}  // namespace brindlow
