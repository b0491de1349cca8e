#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Quarantine.h"

namespace brindlow {

// Which file a path named: the same only for the very same file, not for another put in its place.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What became of an attempt to make a new file.
struct NewFile {
    enum class Outcome {
        made,   // an empty file of ours is there now
        taken,  // a file, folder or link is there already; it was not touched
        failed  // nothing could be made there (no such folder, no permission, ...)
    };
    Outcome outcome = Outcome::failed;
    FileIdentity identity{};  // of the file made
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
    // Removes the file at path only while it is still the file made (same identity), a regular
    // file and empty; true when it was removed.
    virtual bool removeEmptyFile(const std::string& path, const FileIdentity& made) = 0;
    // Removes a file or a folder with everything in it. Symbolic links inside are removed, never
    // followed.
    virtual bool removeTree(const std::string& path) = 0;

    virtual bool setQuarantine(const std::string& path, const Quarantine& quarantine) = 0;
    virtual std::optional<Quarantine> quarantine(const std::string& path) const = 0;
};

}  // namespace brindlow
