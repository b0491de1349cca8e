#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "platform/OwnerConfirmation.h"

namespace brindlow::gtk {

// The owner confirms with their login password in a dialog of ours, modal on the window asked for.
// PAM checks the password on a thread of its own for each try, never on the worker that does the
// key work: a module that waits (a fingerprint reader, a network server) or hangs holds up nothing
// else. The dialog can be cancelled while PAM runs, and then PAM's late answer is dropped; a check
// that takes longer than `limit` counts as not confirmed. A wrong password keeps the dialog open
// and says so, for a few tries; what the modules say while they check is shown in it.
//
// The password goes from the dialog's entry (GTK keeps it in memory that is wiped) into a
// SecretBytes for the check and nowhere else: never logged, never kept, wiped once checked (a
// check that never returns keeps its copy until the process ends).
class PamOwnerConfirmation final : public OwnerConfirmation {
public:
    // Longer than a fingerprint reader's wait for a finger (pam_fprintd: 30 s at most) and a
    // network server's time-outs, shorter than a page's request should wait for a hung module.
    static constexpr std::chrono::milliseconds checkLimit{std::chrono::seconds(60)};

    explicit PamOwnerConfirmation(std::string service, std::chrono::milliseconds limit = checkLimit);
    void confirm(Window& window, const std::string& reason, Once<void(bool confirmed)> done) override;

    // How many checks are running, hung ones included. Shared with the checks, so it may be read
    // after this object is gone.
    std::shared_ptr<const std::atomic<int>> checksRunning() const { return running_; }

private:
    std::string service_;
    std::chrono::milliseconds limit_;
    std::shared_ptr<std::atomic<int>> running_;
};

}  // namespace brindlow::gtk
