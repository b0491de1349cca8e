/*
 * Carries a click on a notification to its destination. The route is worked out at once, so the
 * posted task needs nothing from `userInfo` after the call returns.
 */
#include "base/Settings.h"
#include "platform/Weakly.h"
#include "polling/Announcer.h"
#include "polling/ClickRoute.h"

namespace brindlow {

void Announcer::didReceive(const UserInfo& userInfo, Once<void()> done) {
    platform_.mainQueue.post(weakly(shared_from_this(), [route = clickRoute(userInfo)](Announcer& self) {
        switch (route.kind) {
        case ClickRoute::Kind::installer:
            // Without a configured installer address the click opens nothing.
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
    // Called right after posting, without waiting for the page to open.
    done();
}

}  // namespace brindlow
