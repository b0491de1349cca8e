#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "SimLog.h"
#include "platform/Files.h"

namespace brindlow::sim {

// An in-memory file system of absolute paths.
class SimFiles final : public Files {
public:
    explicit SimFiles(SimLog& log) : log_(log) {}

    std::optional<std::string> cachesDirectory() const override { return caches; }
    std::optional<std::string> downloadsDirectory() const override { return downloads; }
    bool exists(const std::string& path) const override;
    bool createDirectories(const std::string& path) override;
    NewFile createNewFile(const std::string& path) override;
    bool removeEmptyFile(const std::string& path, const FileIdentity& made) override;
    bool removeTree(const std::string& path) override;
    bool setQuarantine(const std::string& path, const Quarantine& quarantine) override;
    std::optional<Quarantine> quarantine(const std::string& path) const override;

    // Puts a file there, with its folders: empty, or of that many bytes. Each is a new file (a new
    // identity), also in the place of one that was there, as another program might put it.
    void addFile(const std::string& path, std::uint64_t size = 0);

    std::optional<std::string> caches = std::string("/home/agent/.cache");
    std::optional<std::string> downloads = std::string("/home/agent/Downloads");
    bool canCreate = true;  // false: nothing can be made (a read-only or missing place)
    bool canCreateFiles = true;  // false: folders can be made, files cannot (a full disk, no inodes left)
    bool canQuarantine = true;  // false: a file system without extended attributes
    std::set<std::string> folders;
    std::set<std::string> files;
    std::map<std::string, Quarantine> quarantines;
    std::map<std::string, std::uint64_t> sizes;  // of the files that are not empty
    std::map<std::string, FileIdentity> identities;

private:
    FileIdentity nextIdentity() { return FileIdentity{1, ++lastInode_}; }

    SimLog& log_;
    std::uint64_t lastInode_ = 0;
};

}  // namespace brindlow::sim
