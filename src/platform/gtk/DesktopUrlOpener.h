#pragma once

#include "platform/UrlOpener.h"

namespace brindlow::gtk {

// Hands addresses and files to the desktop: the default application for each, and the file
// manager's ShowItems over D-Bus (the parent folder when no file manager answers).
class DesktopUrlOpener final : public UrlOpener {
public:
    void open(const Url& url) override;
    void openFile(const std::string& path, Once<void(bool opened)> opened) override;
    void revealFile(const std::string& path) override;
    std::optional<std::string> applicationName(const Url& url) const override;
};

}  // namespace brindlow::gtk
