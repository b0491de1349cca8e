#pragma once

#include <memory>
#include <string>

#include "calls/Calls.h"
#include "support/SimulatedShellTest.h"

namespace brindlow::test {

inline constexpr const char* room1 = "https://acme.example.net/call/0123456789abcdef/room-1";
inline constexpr const char* room2 = "https://acme.example.net/call/0123456789abcdef/room-2";

// The call windows on the simulated platform with the test settings (company sites on example.net),
// and nothing else: the n-th call window made has the n-th view and the n-th window.
class CallsFixture : public SimulatedShellTest {
protected:
    // Opens the call and runs what it posted.
    void open(const std::string& address) {
        calls->openCall(*Url::parse(address));
        sim.loop.runPosted();
    }

    CallWindow& call(std::size_t index = 0) { return *calls->calls().at(index); }

    // The page posts to a handler of the call window from its main frame, or from a nested one.
    bool say(const std::string& name, nlohmann::json body, bool fromMainFrame = true, std::size_t index = 0) {
        FrameInfo frame{fromMainFrame, SecurityOrigin{"https", "acme.example.net", 0}, view(index).url()};
        return view(index).postMessage(name, std::move(body), frame);
    }

    std::shared_ptr<Calls> calls = std::make_shared<Calls>(sim.platform);
};

}  // namespace brindlow::test
