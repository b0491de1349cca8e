#pragma once

#include <string>

#include "platform/NotificationCentre.h"

namespace brindlow {

// Where a click on one of our notifications leads, read from its user info.
struct ClickRoute {
    enum class Kind {
        installer,    // the update notification: the installer address
        companyPage,  // `path` on the site of `company`
        page,         // `path` of the web app
        mailPlace,    // `path` is the place under "/mail/"
    };
    Kind kind = Kind::mailPlace;
    std::string path;
    std::string company;

    friend bool operator==(const ClickRoute&, const ClickRoute&) = default;
};

ClickRoute clickRoute(const UserInfo& userInfo);

}  // namespace brindlow
