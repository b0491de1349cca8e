#pragma once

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
    bool removeTree(const std::string& path) override;
    bool setQuarantine(const std::string& path, const Quarantine& quarantine) override;
    std::optional<Quarantine> quarantine(const std::string& path) const override;

    // Puts a file there, with its folders.
    void addFile(const std::string& path);

    std::optional<std::string> caches = std::string("/home/agent/.cache");
    std::optional<std::string> downloads = std::string("/home/agent/Downloads");
    bool canCreate = true;  // false: nothing can be made (a read-only or missing place)
    bool canCreateFiles = true;  // false: folders can be made, files cannot (a full disk, no inodes left)
    bool canQuarantine = true;  // false: a file system without extended attributes
    std::set<std::string> folders;
    std::set<std::string> files;
    std::map<std::string, Quarantine> quarantines;

private:
    SimLog& log_;
};

}  // namespace brindlow::sim
