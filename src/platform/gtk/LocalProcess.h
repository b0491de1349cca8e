#pragma once

#include "platform/Process.h"

namespace brindlow::gtk {

// This process, and children started detached (they outlive us and are never our zombies).
class LocalProcess final : public Process {
public:
    explicit LocalProcess(std::string executable) : executable_(std::move(executable)) {}

    std::int64_t pid() const override;
    std::string executablePath() const override { return executable_; }
    bool canStart(const std::string& executable) const override;
    bool launch(const std::string& executable, const std::vector<std::string>& arguments) override;

private:
    std::string executable_;
};

}  // namespace brindlow::gtk
