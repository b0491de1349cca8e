#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brindlow {

// This process and its children.
class Process {
public:
    virtual ~Process() = default;
    virtual std::int64_t pid() const = 0;
    // The absolute path of this program's executable, resolved at start-up.
    virtual std::string executablePath() const = 0;
    // Whether `executable` is still a program that can be started: an uninstall may have removed it
    // while this process ran from it.
    virtual bool canStart(const std::string& executable) const = 0;
    // Starts `executable` with `arguments` (not including argv[0]) as a detached child that may
    // outlive us. True when it started. No shell is involved unless `executable` is one.
    virtual bool launch(const std::string& executable, const std::vector<std::string>& arguments) = 0;
};

}  // namespace brindlow
