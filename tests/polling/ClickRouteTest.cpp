/*
 * Checks how the data attached to a clicked notification is turned into a place to open, one table
 * row per combination of keys.
 */
#include <gtest/gtest.h>

#include "polling/ClickRoute.h"

namespace brindlow {
namespace {

struct RouteCase {
    const char* name;
    UserInfo userInfo;
    ClickRoute expected;
};

// The keys are tried in a fixed order: update, host together with path, path starting with a
// slash, hash, and last the mail home "#/". Rows with two or more keys pin that order. With a host
// any path will do, while without one "chat/" is passed over.
TEST(NotificationClickRoute, FirstMatchWins) {
    using Kind = ClickRoute::Kind;
    const RouteCase cases[] = {
        {"UpdateOpensInstaller", {{"update", "1"}, {"host", "acme"}, {"path", "/chat/"}}, {Kind::installer, "", ""}},
        {"HostAndPathOpenCompanyPage", {{"host", "acme"}, {"path", "/mail/#/c/9"}},
         {Kind::companyPage, "/mail/#/c/9", "acme"}},
        {"CompanyPathNeedNotStartWithSlash", {{"host", "acme"}, {"path", "chat"}}, {Kind::companyPage, "chat", "acme"}},
        {"PathWithSlashOpensPage", {{"path", "/chat/"}, {"hash", "#/x"}}, {Kind::page, "/chat/", ""}},
        {"PathWithoutSlashFallsToHash", {{"path", "chat/"}, {"hash", "#/todo"}}, {Kind::mailPlace, "#/todo", ""}},
        {"PathWithoutSlashNoHashGoesHome", {{"path", "chat/"}}, {Kind::mailPlace, "#/", ""}},
        {"HashGoesToMailPlace", {{"hash", "#/c/41"}}, {Kind::mailPlace, "#/c/41", ""}},
        {"HostWithoutPathGoesHome", {{"host", "acme"}}, {Kind::mailPlace, "#/", ""}},
        {"EmptyGoesHome", {}, {Kind::mailPlace, "#/", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clickRoute(c.userInfo), c.expected);
    }
}

}  // namespace
}  // namespace brindlow
