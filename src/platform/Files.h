#pragma once

#include <optional>
#include <string>

#include "platform/Quarantine.h"

namespace brindlow {

// The file system, by absolute paths.
class Files {
public:
    virtual ~Files() = default;
    // The per-user caches and Downloads folders.
    virtual std::optional<std::string> cachesDirectory() const = 0;
    virtual std::optional<std::string> downloadsDirectory() const = 0;

    virtual bool exists(const std::string& path) const = 0;  // a file or a folder
    virtual bool createDirectories(const std::string& path) = 0;
    // Removes a file or a folder with everything in it. Symbolic links inside are removed, never
    // followed.
    virtual bool removeTree(const std::string& path) = 0;

    virtual bool setQuarantine(const std::string& path, const Quarantine& quarantine) = 0;
    virtual std::optional<Quarantine> quarantine(const std::string& path) const = 0;
};

}  // namespace brindlow
