#pragma once

#include <optional>
#include <string>

#include "base/Url.h"

namespace brindlow {

// Hands addresses and files to the system; no result is read.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Opens the address in the default browser or the application registered for its scheme.
    virtual void open(const Url& url) = 0;
    // Opens a file (absolute path) in its default application.
    virtual void openFile(const std::string& path) = 0;
    // Shows a file (absolute path) selected in the file viewer.
    virtual void revealFile(const std::string& path) = 0;
    // The display name of the application that would open the address, when there is one.
    virtual std::optional<std::string> applicationName(const Url& url) const = 0;
};

}  // namespace brindlow
