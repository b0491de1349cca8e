/*
 * Checks routeAction, routeResponse and routeNewWindow by calling them with values built in
 * memory, so no web view takes part. The tables hold one row per situation; a test turns the row
 * into a NavigationAction, a NavigationResponse or an optional Url, calls the function and
 * compares the result with the route in the row. The row's name goes into the failure message,
 * which is how a failing row is found. The expected routes depend on the hosts in the test
 * settings, so those are installed before each test.
 */
#include "web/NavigationRoutes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sim/TestSettings.h"

namespace brindlow {
namespace {

// The routing functions take no settings argument, so which hosts count as the app's own must be
// in place before a test calls them. GoogleTest makes a new fixture for each test, so SetUp runs
// again every time.
class NavigationRoutes : public ::testing::Test {
protected:
    void SetUp() override { sim::installTestSettings(); }
};

// The value none leaves the action's target frame absent, which is a different state from nested.
// A sign-in page with no target frame is expected to sign in, as in the main frame, while the same
// page in a nested frame is only cancelled.
enum class Frame { main, nested, none };

// Rows fill the fields by position. The download flag comes last and has a default, so only the
// rows about downloads have to write it.
struct ActionCase {
    const char* name;
    std::optional<std::string> url;  // absent: the action has no address
    Frame frame;
    bool link;
    ActionRoute route;
    bool download = false;
};

// An address that does not parse is reported under the row's name, but the action is still
// returned, without an address. The check has to be EXPECT because GoogleTest's ASSERT macros
// return without a value and so cannot be used in a function that returns one.
NavigationAction actionFor(const ActionCase& c) {
    NavigationAction action;
    if (c.url) {
        action.url = Url::parse(*c.url);
        EXPECT_TRUE(action.url.has_value()) << c.name;
    }
    // Only the main-frame flag varies between rows. The frame's origin stays empty, so the
    // expected routes rest on the action's own address and not on the page that holds the frame.
    if (c.frame != Frame::none) action.targetFrame = FrameInfo{c.frame == Frame::main, {}, std::nullopt};
    action.linkActivated = c.link;
    action.shouldPerformDownload = c.download;
    return action;
}

// Short names for the table below. They are ActionPolicy values, and scoped enums do not convert,
// so the response tables have to spell out ResponsePolicy.
constexpr ActionPolicy allow = ActionPolicy::allow;
constexpr ActionPolicy cancel = ActionPolicy::cancel;
constexpr ActionPolicy download = ActionPolicy::download;

// Rows that fit two rules fix which one wins: a call page that asks to be a download is downloaded
// and opens no call. Sign-in, sign-out and connect pages are cancelled in a nested frame with
// nothing following, whereas a call link clicked there still opens the call. An outside site may
// load inside a nested frame, but in the main frame it is cancelled and opened outside.
TEST_F(NavigationRoutes, ActionsInTheOrderOfTheRules) {
    // Several rows share this path so that one difference explains each result. On
    // acme.example.net a clicked link gives openCall, the same address reached without a click
    // gives nothing, and the download flag gives download.
    const std::string call = "/call/0123456789abcdef/room-1";
    const ActionCase cases[] = {
        {"asks to be a download", "https://elsewhere.example.org/f.zip", Frame::main, true, {download, false, Follow::nothing}, true},
        {"download wins over a call page", "https://acme.example.net" + call, Frame::main, true, {download, false, Follow::nothing}, true},
        {"sign-out page ends calls and loads", "https://app.example.com/door/sign-out", Frame::main, true, {allow, true, Follow::nothing}},
        {"sign-out on a company site, trailing slash", "https://acme.example.net/door/sign-out/", Frame::main, false, {allow, true, Follow::nothing}},
        {"sign-out over http is an outside page", "http://app.example.com/door/sign-out", Frame::main, true, {cancel, false, Follow::openOutside}},
        {"sign-in page ends calls and signs in", "https://example.net/door/login", Frame::main, false, {cancel, true, Follow::signIn}},
        {"sign-in page with trailing slash", "https://example.net/door/login/", Frame::main, true, {cancel, true, Follow::signIn}},
        {"sign-in path on a company host stays", "https://acme.example.net/door/login", Frame::main, true, {allow, false, Follow::nothing}},
        {"call page clicked opens a call", "https://acme.example.net" + call, Frame::main, true, {cancel, false, Follow::openCall}},
        {"call page on the home origin clicked", "https://app.example.com" + call, Frame::main, true, {cancel, false, Follow::openCall}},
        {"call page by script or redirect opens nothing", "https://acme.example.net" + call, Frame::main, false, {cancel, false, Follow::nothing}},
        {"call page clicked inside an iframe", "https://acme.example.net" + call, Frame::nested, true, {cancel, false, Follow::openCall}},
        {"sign-in page in an iframe stops there", "https://example.net/door/login", Frame::nested, false, {cancel, false, Follow::nothing}},
        {"sign-in link clicked in an iframe", "https://example.net/door/login", Frame::nested, true, {cancel, false, Follow::nothing}},
        {"sign-out page in an iframe stops there", "https://app.example.com/door/sign-out", Frame::nested, false, {cancel, false, Follow::nothing}},
        {"connect page in an iframe stops there", "https://acme.example.net/connect/abc", Frame::nested, false, {cancel, false, Follow::nothing}},
        {"sign-in page without a target frame", "https://example.net/door/login", Frame::none, false, {cancel, true, Follow::signIn}},
        {"connect page", "https://acme.example.net/connect/abc", Frame::main, false, {cancel, false, Follow::connect}},
        {"connect page under /a/", "https://example.net/a/acme/connect/abc", Frame::main, true, {cancel, false, Follow::connect}},
        {"outside connect page is an outside page", "https://elsewhere.example.org/connect/abc", Frame::main, true, {cancel, false, Follow::openOutside}},
        {"outside site inside an iframe loads there", "https://elsewhere.example.org/", Frame::nested, false, {allow, false, Follow::nothing}},
        {"home page", "https://app.example.com/mail/7", Frame::main, true, {allow, false, Follow::nothing}},
        {"company site", "https://acme.example.net/inbox", Frame::main, false, {allow, false, Follow::nothing}},
        {"local page without a target frame", "https://example.net/acme/mail", Frame::none, false, {allow, false, Follow::nothing}},
        {"about:blank", "about:blank", Frame::main, false, {allow, false, Follow::nothing}},
        {"data page", "data:text/html,hello", Frame::main, false, {allow, false, Follow::nothing}},
        {"scheme compared with its case", "About:blank", Frame::main, false, {cancel, false, Follow::nothing}},
        {"outside site in the main frame goes to the browser", "https://elsewhere.example.org/a", Frame::main, true, {cancel, false, Follow::openOutside}},
        {"outside http site", "http://elsewhere.example.org/", Frame::main, false, {cancel, false, Follow::openOutside}},
        {"home origin with a port is outside", "https://app.example.com:8443/", Frame::main, true, {cancel, false, Follow::openOutside}},
        {"mail link", "mailto:help@example.org", Frame::main, true, {cancel, false, Follow::openOutside}},
        {"phone link", "tel:+15550100", Frame::main, true, {cancel, false, Follow::openOutside}},
        {"file address", "file:///etc/hosts", Frame::main, true, {cancel, false, Follow::nothing}},
        {"script address", "javascript:alert(1)", Frame::main, true, {cancel, false, Follow::nothing}},
        {"no address", std::nullopt, Frame::main, true, {cancel, false, Follow::nothing}},
    };
    // The three parts of a route are compared separately and without stopping, so one run shows
    // each wrong part of each wrong row.
    for (const auto& c : cases) {
        const ActionRoute route = routeAction(actionFor(c));
        EXPECT_EQ(route.policy, c.route.policy) << c.name;
        EXPECT_EQ(route.endsCalls, c.route.endsCalls) << c.name;
        EXPECT_EQ(route.then, c.route.then) << c.name;
    }
}

// An absent disposition means that the response has no such header. The two flags at the end of a
// row are http and then canShow, so "true, false" is an HTTP response of a type the engine cannot
// show.
struct ResponseCase {
    const char* name;
    std::optional<std::string> disposition;
    ResponsePolicy policy;
    bool http;
    bool canShow;
};

// A header value that starts with lower-case "attachment" downloads even a type the engine can
// show. With any other value, or without the header, canShow decides: "inline" is allowed when the
// type can be shown and downloaded when it cannot.
TEST_F(NavigationRoutes, ResponsesAttachmentHeaderFirstThenWhatTheEngineCanShow) {
    const ResponseCase cases[] = {
        {"attachment of a type the engine shows", "attachment", ResponsePolicy::download, true, true},
        {"attachment with a file name", "attachment; filename=\"a.pdf\"", ResponsePolicy::download, true, true},
        {"capitalised word does not count", "Attachment; filename=a.pdf", ResponsePolicy::allow, true, true},
        {"inline", "inline", ResponsePolicy::allow, true, true},
        {"word not at the start", " attachment", ResponsePolicy::allow, true, true},
        {"no header, shown", std::nullopt, ResponsePolicy::allow, true, true},
        {"no header, not shown", std::nullopt, ResponsePolicy::download, true, false},
        {"inline of a type the engine cannot show", "inline", ResponsePolicy::download, true, false},
        {"not HTTP: the header is not read", "attachment", ResponsePolicy::allow, false, true},
    };
    for (const auto& c : cases) {
        NavigationResponse response;
        // Being in the main frame keeps the rule about nested frames out of this table. The
        // response has no address here, and a nested frame without an address would be allowed
        // whatever its header says.
        response.isForMainFrame = true;
        response.isHttp = c.http;
        response.canShowMIMEType = c.canShow;
        // Without a disposition the headers stay untouched, so the "no header" rows test a missing
        // entry and not an empty value.
        if (c.disposition) response.headers = {{"Content-Disposition", *c.disposition}};
        EXPECT_EQ(routeResponse(response), c.policy) << c.name;
    }
}

struct FrameResponseCase {
    const char* name;
    std::optional<std::string> url;
    ResponsePolicy policy;
    bool mainFrame;
    bool canShow;
};

// In a nested frame only the app's own https addresses may download. The rule about the frame
// comes before the engine's abilities: f.bin from another site is allowed although it cannot be
// shown, while in the main frame a type that cannot be shown is downloaded.
TEST_F(NavigationRoutes, ANestedFrameOfAnotherSiteNeverSavesAFile) {
    const FrameResponseCase cases[] = {
        {"main frame, outside address", "https://elsewhere.example.org/f.zip", ResponsePolicy::download, true, true},
        {"app's own frame", "https://acme.example.net/files/a.zip", ResponsePolicy::download, false, true},
        {"app's own frame, home origin", "https://app.example.com/files/a.zip", ResponsePolicy::download, false, false},
        {"frame of another site", "https://elsewhere.example.org/f.zip", ResponsePolicy::allow, false, true},
        {"frame of another site, a type it cannot show", "https://elsewhere.example.org/f.bin", ResponsePolicy::allow, false, false},
        {"frame on a company host over plain http", "http://acme.example.net/f.zip", ResponsePolicy::allow, false, true},
        {"frame without an address", std::nullopt, ResponsePolicy::allow, false, false},
    };
    for (const auto& c : cases) {
        NavigationResponse response;
        response.isForMainFrame = c.mainFrame;
        if (c.url) response.url = Url::parse(*c.url);
        response.isHttp = true;
        response.canShowMIMEType = c.canShow;
        // Every row carries an attachment header, so a row that expects allow can get it only from
        // the rule about frames.
        response.headers = {{"Content-Disposition", "attachment; filename=\"f\""}};
        EXPECT_EQ(routeResponse(response), c.policy) << c.name;
    }
}

TEST_F(NavigationRoutes, ResponseHeaderNameIsMatchedWithoutCase) {
    NavigationResponse response;
    response.isForMainFrame = true;
    response.isHttp = true;
    // The type has to be one the engine can show. Otherwise the response would be downloaded even
    // if the lower-case header name were not found, and the test would prove nothing.
    response.canShowMIMEType = true;
    response.headers = {{"content-disposition", "attachment"}};
    EXPECT_EQ(routeResponse(response), ResponsePolicy::download);
}

struct NewWindowCase {
    const char* name;
    std::optional<std::string> url;
    NewWindowRoute route;
};

// A new window request is judged by its address alone, with no frame or click to go by. Local
// pages and about:blank, which an action may load, open nothing here. The part rule needs a whole
// path segment: "/mail/41/part/2" is an attachment, "/participants/2" is not.
TEST_F(NavigationRoutes, NewWindowRequests) {
    const NewWindowCase cases[] = {
        {"no address", std::nullopt, NewWindowRoute::nothing},
        {"call page", "https://acme.example.net/call/0123456789abcdef/room-1", NewWindowRoute::openCall},
        {"attachment part on a company site", "https://acme.example.net/mail/41/part/2", NewWindowRoute::attachment},
        {"attachment part on the home origin", "https://app.example.com/x/part/3?inline=1", NewWindowRoute::attachment},
        {"attachment part on the bare domain", "https://example.net/acme/mail/part/2", NewWindowRoute::attachment},
        {"part path on an outside site", "https://elsewhere.example.org/part/1", NewWindowRoute::openOutside},
        {"similar path is no part", "https://acme.example.net/participants/2", NewWindowRoute::nothing},
        {"connect page", "https://acme.example.net/connect/abc", NewWindowRoute::connect},
        {"other local page opens nothing", "https://acme.example.net/mail/7", NewWindowRoute::nothing},
        {"home page opens nothing", "https://app.example.com/", NewWindowRoute::nothing},
        {"outside site", "https://elsewhere.example.org/", NewWindowRoute::openOutside},
        {"mail link", "mailto:help@example.org", NewWindowRoute::openOutside},
        {"about:blank", "about:blank", NewWindowRoute::nothing},
        {"file address", "file:///etc/hosts", NewWindowRoute::nothing},
    };
    for (const auto& c : cases) {
        std::optional<Url> url;
        if (c.url) {
            url = Url::parse(*c.url);
            // Stops at an address that does not parse. Passed on as absent, it would be routed to
            // nothing, and a row that expects nothing would pass without its address being tested.
            ASSERT_TRUE(url.has_value()) << c.name;
        }
        EXPECT_EQ(routeNewWindow(url), c.route) << c.name;
    }
}

}  // namespace
}  // namespace brindlow
