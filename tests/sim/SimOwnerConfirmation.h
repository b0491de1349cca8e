#pragma once

#include <deque>
#include <string>
#include <utility>

#include "SimLog.h"
#include "platform/OwnerConfirmation.h"

namespace brindlow::sim {

// Records every question to the owner; the test answers them as the owner would.
class SimOwnerConfirmation final : public OwnerConfirmation {
public:
    explicit SimOwnerConfirmation(SimLog& log) : log_(log) {}

    void confirm(Window& window, const std::string& reason, Once<void(bool)> done) override {
        log_.add("owner.confirm " + reason);
        shown.push_back({&window, reason, std::move(done)});
    }

    // The owner answers the oldest dialog still shown; false when none is.
    bool answer(bool confirmed) {
        if (shown.empty()) return false;
        auto done = std::move(shown.front().done);
        shown.pop_front();
        done(confirmed);
        return true;
    }

    struct Dialog {
        Window* window;
        std::string reason;
        Once<void(bool)> done;
    };
    std::deque<Dialog> shown;

private:
    SimLog& log_;
};

}  // namespace brindlow::sim
