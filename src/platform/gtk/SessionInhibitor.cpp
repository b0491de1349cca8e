/*
 * Holds off suspend and idle through GTK for as long as a returned token lives; destroying the
 * token ends that one request.
 */
#include "platform/gtk/SessionInhibitor.h"

namespace brindlow::gtk {

namespace {

class Inhibition final : public AwakeToken {
public:
    Inhibition(GtkApplication* app, guint cookie) : app_(app), cookie_(cookie) {}
    Inhibition(const Inhibition&) = delete;
    Inhibition& operator=(const Inhibition&) = delete;
    // Each token gives back its own cookie, so ending one leaves others in force.
    ~Inhibition() override {
        if (cookie_ != 0) gtk_application_uninhibit(app_, cookie_);
    }

private:
    // Not a counted reference: the application must outlive the token.
    GtkApplication* app_;
    guint cookie_;
};

}  // namespace

std::unique_ptr<AwakeToken> SessionInhibitor::begin(const std::string& reason) {
    const auto flags = static_cast<GtkApplicationInhibitFlags>(GTK_APPLICATION_INHIBIT_SUSPEND | GTK_APPLICATION_INHIBIT_IDLE);
    // A session without an inhibitor service answers 0; the token then ends nothing.
    return std::make_unique<Inhibition>(app_, gtk_application_inhibit(app_, nullptr, flags, reason.c_str()));
}

}  // namespace brindlow::gtk
