#pragma once

#include <optional>
#include <string>

#include "platform/Quarantine.h"

namespace brindlow {

// What became of an attempt to make a new file.
enum class NewFile {
    made,   // an empty file of ours is there now
    taken,  // a file, folder or link is there already; it was not touched
    failed  // nothing could be made there (no such folder, no permission, ...)
};

// The file system, by absolute paths.
class Files {
public:
    virtual ~Files() = default;
    // The per-user caches and Downloads folders.
    virtual std::optional<std::string> cachesDirectory() const = 0;
    virtual std::optional<std::string> downloadsDirectory() const = 0;

    virtual bool exists(const std::string& path) const = 0;  // a file or a folder
    virtual bool createDirectories(const std::string& path) = 0;
    // Makes a new empty file, atomically: never opens, follows or replaces anything already there.
    virtual NewFile createNewFile(const std::string& path) = 0;
    // Removes a file or a folder with everything in it. Symbolic links inside are removed, never
    // followed.
    virtual bool removeTree(const std::string& path) = 0;

    virtual bool setQuarantine(const std::string& path, const Quarantine& quarantine) = 0;
    virtual std::optional<Quarantine> quarantine(const std::string& path) const = 0;
};

}  // namespace brindlow
