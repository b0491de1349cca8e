#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "sim/TestSettings.h"
#include "site/Classification.h"
#include "web/NavigationRoutes.h"

namespace {

using namespace brindlow;

// Written apart from the rules it checks: the home origin (https://app.example.com) or an https
// address on the company-site domain example.net, neither with a port, in any case. Anything else
// is outside.
bool ours(const Url& url) {
    if (url.scheme() != "https" || url.port() || !url.host()) return false;
    const std::string host = fuzz::asciiLower(*url.host());
    return host == "app.example.com" || host == "example.net" || host.ends_with(".example.net");
}

// The app's own hosts as the rules compare them: exactly as written.
bool oursAsWritten(const Url& url) {
    if (url.scheme() != "https" || url.port() || !url.host()) return false;
    const std::string host = *url.host();
    return host == "app.example.com" || host == "example.net" || host.ends_with(".example.net");
}

// What a main-frame navigation may leave where it is: the app's own pages and the engine's blank
// and inline pages.
bool mayStay(const Url& url) { return ours(url) || url.scheme() == "about" || url.scheme() == "data"; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sim::installTestSettings();
    return 0;
}

// Lines: flags ("L" link clicked, "D" asks to download, "M" main frame, "S" a nested frame, neither
// of them: no target frame), the address (absent when it does not parse), and a
// Content-Disposition header for the response.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto pieces = fuzz::lines(std::string_view(reinterpret_cast<const char*>(data), size));
    if (pieces.size() < 2) return 0;
    const std::string_view flags = pieces[0];
    const std::optional<Url> url = Url::parse(pieces[1]);

    NavigationAction action;
    action.url = url;
    action.linkActivated = flags.find('L') != std::string_view::npos;
    action.shouldPerformDownload = flags.find('D') != std::string_view::npos;
    if (flags.find('M') != std::string_view::npos) action.targetFrame = FrameInfo{true, {}, std::nullopt};
    if (flags.find('S') != std::string_view::npos) action.targetFrame = FrameInfo{false, {}, std::nullopt};
    const bool mainFrame = !action.targetFrame || action.targetFrame->isMainFrame;

    const ActionRoute route = routeAction(action);
    if (action.shouldPerformDownload) FUZZ_CHECK(route.policy == ActionPolicy::download);
    // An outside address never stays in the main frame.
    if (route.policy == ActionPolicy::allow && mainFrame) FUZZ_CHECK(url && mayStay(*url));
    // Whatever goes elsewhere does not also load here; a call opens only on a click.
    if (route.then != Follow::nothing) FUZZ_CHECK(route.policy == ActionPolicy::cancel && url);
    if (route.then == Follow::openCall) FUZZ_CHECK(action.linkActivated && SiteDoor::callPage(url, settings().site, settings().appDomain));
    if (route.then == Follow::openOutside) FUZZ_CHECK(!oursAsWritten(*url) && SiteDoor::external(url));
    if (route.then == Follow::signIn || route.then == Follow::connect || route.endsCalls) FUZZ_CHECK(ours(*url));

    // A pop-up never makes a view: what it opens elsewhere is outside, and what the app fetches or
    // hands over is its own.
    const NewWindowRoute popUp = routeNewWindow(url);
    if (!url) FUZZ_CHECK(popUp == NewWindowRoute::nothing);
    if (popUp == NewWindowRoute::openOutside) FUZZ_CHECK(!oursAsWritten(*url) && SiteDoor::external(url));
    if (popUp == NewWindowRoute::attachment || popUp == NewWindowRoute::connect) FUZZ_CHECK(ours(*url));

    if (pieces.size() > 2) {
        NavigationResponse response;
        response.url = url;
        response.isHttp = true;
        response.headers = {{"Content-Disposition", std::string(pieces[2])}};
        response.canShowMIMEType = true;
        response.isForMainFrame = mainFrame;
        const bool attachment = pieces[2].starts_with("attachment");
        const bool saved = routeResponse(response) == ResponsePolicy::download;
        // In the main frame, a response sent as an attachment is saved, never shown; a nested frame
        // of another site never saves a file.
        if (mainFrame) FUZZ_CHECK(saved == attachment);
        if (saved) FUZZ_CHECK(attachment && (mainFrame || (url && ours(*url))));
    }
    return 0;
}
