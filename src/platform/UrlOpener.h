#pragma once

#include <optional>
#include <string>

#include "base/Url.h"
#include "platform/Once.h"

namespace brindlow {

// Hands addresses and files to the system; only opening a file says whether it worked.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Opens the address in the default browser or the application registered for its scheme.
    virtual void open(const Url& url) = 0;
    // Opens a file (absolute path) in its default application; `opened` hears, on the main loop,
    // false when there is none or it could not be started.
    virtual void openFile(const std::string& path, Once<void(bool opened)> opened) = 0;
    // Shows a file (absolute path) selected in the file viewer.
    virtual void revealFile(const std::string& path) = 0;
    // The display name of the application that would open the address, when there is one.
    virtual std::optional<std::string> applicationName(const Url& url) const = 0;
};

}  // namespace brindlow
