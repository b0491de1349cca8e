/*
 * Counts how many keep-awake activities are running by tying each one to the lifetime of its
 * token. Beginning an activity raises a shared counter and destroying the token lowers it.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/KeepAwake.h"

namespace brindlow::sim {

class SimKeepAwake final : public KeepAwake {
public:
    std::unique_ptr<AwakeToken> begin(const std::string& reason) override {
        reasons.push_back(reason);
        ++*active_;
        return std::make_unique<Token>(active_);
    }

    int active() const { return *active_; }
    std::vector<std::string> reasons;  // one per activity begun

private:
    class Token final : public AwakeToken {
    public:
        explicit Token(std::shared_ptr<int> active) : active_(std::move(active)) {}
        ~Token() override { --*active_; }
        // A copy would lower the counter a second time for one activity.
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;

    private:
        std::shared_ptr<int> active_;
    };

    // Shared with the tokens, so a token destroyed after this object still has a counter to lower.
    std::shared_ptr<int> active_ = std::make_shared<int>(0);
};

}  // namespace brindlow::sim
