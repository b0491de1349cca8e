#pragma once

#include "platform/Files.h"

namespace brindlow::gtk {

// The local file system. Quarantine information goes into extended attributes: the source address
// in the freedesktop attribute user.xdg.origin.url, the rest in user.brindlow.quarantine.
class LocalFiles final : public Files {
public:
    std::optional<std::string> cachesDirectory() const override;
    std::optional<std::string> downloadsDirectory() const override;
    bool exists(const std::string& path) const override;
    bool createDirectories(const std::string& path) override;
    NewFile createNewFile(const std::string& path) override;
    bool removeEmptyFile(const std::string& path, const FileIdentity& made) override;
    bool removeTree(const std::string& path) override;
    bool setQuarantine(const std::string& path, const Quarantine& quarantine) override;
    std::optional<Quarantine> quarantine(const std::string& path) const override;
};

// The text stored in user.brindlow.quarantine, and back.
std::string quarantineText(const Quarantine& quarantine);
std::optional<Quarantine> quarantineFromText(const std::string& text, std::optional<std::string> origin);

}  // namespace brindlow::gtk
