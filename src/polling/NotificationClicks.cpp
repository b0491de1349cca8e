#include "base/Settings.h"
#include "platform/Weakly.h"
#include "polling/ClickRoute.h"
#include "polling/Poller.h"

namespace brindlow {

void Poller::didReceive(const UserInfo& userInfo, Once<void()> done) {
    platform_.mainQueue.post(weakly(shared_from_this(), [route = clickRoute(userInfo)](Poller& self) {
        switch (route.kind) {
        case ClickRoute::Kind::installer:
            if (settings().macDownload) self.platform_.opener.open(*settings().macDownload);
            break;
        case ClickRoute::Kind::companyPage:
            self.shell_.open(route.path, route.company);
            break;
        case ClickRoute::Kind::page:
            self.shell_.open(route.path);
            break;
        case ClickRoute::Kind::mailPlace:
            self.shell_.go(route.path);
            break;
        }
    }));
    done();
}

}  // namespace brindlow
