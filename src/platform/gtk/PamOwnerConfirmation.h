#pragma once

#include <string>

#include "platform/BackgroundQueue.h"
#include "platform/OwnerConfirmation.h"

namespace brindlow::gtk {

// The owner confirms with their login password in a dialog of ours, modal on the window asked for;
// PAM checks the password on the background queue. The password goes from the dialog's entry
// (GTK keeps it in memory that is wiped) into a SecretBytes for the check and nowhere else: never
// logged, never kept, wiped once checked.
class PamOwnerConfirmation final : public OwnerConfirmation {
public:
    PamOwnerConfirmation(BackgroundQueue& background, std::string service);
    void confirm(Window& window, const std::string& reason, Once<void(bool confirmed)> done) override;

private:
    BackgroundQueue& background_;
    std::string service_;
};

}  // namespace brindlow::gtk
