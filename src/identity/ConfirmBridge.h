#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "identity/HushvaultKey.h"
#include "identity/KeyRequest.h"
#include "platform/Platform.h"
#include "platform/ScriptMessage.h"

namespace brindlow {

// The page's "brindlowKey" requests: admits them, has the owner confirm, and answers with the device
// key (HushvaultKey) from the background queue. Several requests may be in flight; the owner is
// asked about one at a time, in the order they came. Lives on the main loop; made with
// std::make_shared, since its confirmations and background work hold it weakly.
class ConfirmBridge final : public std::enable_shared_from_this<ConfirmBridge> {
public:
    // What the bridge needs from the rest of the shell.
    class Shell {
    public:
        virtual ~Shell() = default;
        // The window the owner is asked on; null before it exists.
        virtual Window* mainWindow() const = 0;
    };

    ConfirmBridge(Platform& platform, Shell& shell);

    // A "brindlowKey" message with reply from the main web view; `reply` is answered exactly once.
    void didReceive(const ScriptMessage& message, ScriptReply reply);

    // What the owner is asked, by request.
    static std::string reason(const KeyRequest& request);

private:
    // A request waiting for the owner, with the reply it is owed.
    struct Waiting {
        KeyRequest request;
        ScriptReply reply;
    };

    void confirmNext();
    void confirmed(bool confirmed);
    void answer(KeyRequest request, Asking context, ScriptReply reply);

    Platform& platform_;
    Shell& shell_;
    // Requests waiting for the owner, in order; the front one is being asked about while `asking_`.
    std::deque<Waiting> waiting_;
    bool asking_ = false;
};

}  // namespace brindlow
