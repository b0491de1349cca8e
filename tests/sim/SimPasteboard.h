/*
 * Keeps each copied string in order; the current contents are simply the last one, or empty before
 * the first copy.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/Pasteboard.h"

namespace brindlow::sim {

class SimPasteboard final : public Pasteboard {
public:
    void setString(const std::string& text) override { history.push_back(text); }

    std::string contents() const { return history.empty() ? std::string() : history.back(); }
    std::vector<std::string> history;
};

}  // namespace brindlow::sim
