/*
 * Carries a key request from admission through the owner's consent to the key work, and replies on
 * whichever path it ends. Requests that need a question queue in waiting_, where confirmNext and
 * confirmed alternate until it is empty. Hardware that asks by itself bypasses that queue.
 */
#include "identity/ConfirmBridge.h"

#include <utility>

#include "identity/KeyRequest.h"
#include "identity/ReplyTexts.h"
#include "platform/Weakly.h"

namespace brindlow {

ConfirmBridge::ConfirmBridge(Platform& platform, Shell& shell) : platform_(platform), shell_(shell) {}

std::string ConfirmBridge::reason(const KeyRequest& request) {
    return request.signing ? "confirm it's you (a Sign-ups change, or Hushvault threads for 8 hours)"
                           : "set up this computer to confirm it's you";
}

void ConfirmBridge::didReceive(const ScriptMessage& message, ScriptReply reply) {
    auto admitted = admit(message);
    if (auto* refusal = std::get_if<std::string>(&admitted)) {
        reply(std::nullopt, *refusal);
        return;
    }
    auto request = std::get<KeyRequest>(std::move(admitted));
    // Hardware that asks the owner itself does so when the key is used, with this reason.
    if (platform_.deviceKeys.hardwareAvailable() && platform_.deviceKeys.hardwareAsksOwner()) {
        // Built before the request is moved from on the next line.
        Asking context = reason(request);
        answer(std::move(request), std::move(context), std::move(reply));
        return;
    }
    waiting_.push_back({std::move(request), std::move(reply)});
    // While a question is open, confirmed gets to this request later.
    if (!asking_) confirmNext();
}

void ConfirmBridge::confirmNext() {
    if (waiting_.empty()) return;
    Window* window = shell_.mainWindow();
    // No window counts as a refusal. confirmed then calls back here, so the whole queue is refused
    // in turn.
    if (!window) {
        confirmed(false);
        return;
    }
    asking_ = true;
    platform_.ownerConfirmation.confirm(*window, reason(waiting_.front().request),
                                        weakly(shared_from_this(), [](ConfirmBridge& bridge, bool confirmed) {
                                            bridge.confirmed(confirmed);
                                        }));
}

void ConfirmBridge::confirmed(bool confirmed) {
    asking_ = false;
    // The front is still the request that was asked about, because new ones join at the back.
    Waiting done = std::move(waiting_.front());
    waiting_.pop_front();
    if (confirmed) {
        // No asking context is passed, as the owner has already agreed.
        answer(std::move(done.request), std::nullopt, std::move(done.reply));
    } else {
        done.reply(std::nullopt, replyTexts::notConfirmed);
    }
    confirmNext();
}

void ConfirmBridge::answer(KeyRequest request, Asking context, ScriptReply reply) {
    // The background work captures the platform, not the bridge, which is held only weakly and may
    // be gone. The platform must outlive that work.
    Platform& platform = platform_;
    runInBackground(
        platform_.background,
        [&platform, signing = std::move(request.signing), context = std::move(context)] {
            return HushvaultKey::answer(platform, signing, context);
        },
        weakly(shared_from_this(), [reply = std::move(reply)](ConfirmBridge&, KeyAnswer result) mutable {
            reply(std::move(result.value), std::move(result.error));
        }));
}

}  // namespace brindlow
