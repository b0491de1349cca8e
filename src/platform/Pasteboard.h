#pragma once

#include <string>

namespace brindlow {

// The general clipboard.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    // Replaces the contents with plain text.
    virtual void setString(const std::string& text) = 0;
};

}  // namespace brindlow
