#pragma once

#include <optional>
#include <string>

#include "base/Url.h"
#include "platform/Platform.h"

namespace brindlow {

// What polling needs from the rest of the shell (Poller::Shell).
class PollingShell {
public:
    virtual ~PollingShell() = default;
    // The address the main web view shows; absent when nothing is loaded.
    virtual std::optional<Url> shownAddress() const = 0;
    // The main window (the banner sheet goes on it, and whether it shows tells whether the user
    // looks at the app); null before it exists.
    virtual Window* mainWindow() const = 0;
    // Runs a script in the main web view's page; no result is read.
    virtual void runInPage(const std::string& script) = 0;
    // The shell's one background HTTP client.
    virtual HttpClient& http() = 0;
    // Where notification clicks lead: a place of the mail app, a page of the web app, a page of
    // a company's site. Each brings the window to the front.
    virtual void go(const std::string& hash) = 0;
    virtual void open(const std::string& path) = 0;
    virtual void open(const std::string& path, const std::string& company) = 0;
};

}  // namespace brindlow
