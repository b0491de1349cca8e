/*
 * Asks GTK to block suspend and idling, and ties the request to a token whose destructor withdraws
 * it.
 */
#include "platform/gtk/SessionKeepAwake.h"

namespace brindlow::gtk {

namespace {

class SessionAwakeToken final : public AwakeToken {
public:
    SessionAwakeToken(GtkApplication* app, guint cookie) : app_(app), cookie_(cookie) {}
    SessionAwakeToken(const SessionAwakeToken&) = delete;
    SessionAwakeToken& operator=(const SessionAwakeToken&) = delete;
    // Copying is deleted because a second token with the same cookie would withdraw the request
    // twice.
    ~SessionAwakeToken() override {
        if (cookie_ != 0) gtk_application_uninhibit(app_, cookie_);
    }

private:
    // Borrowed without a reference, so the application has to be alive when this runs out.
    GtkApplication* app_;
    guint cookie_;
};

}  // namespace

std::unique_ptr<AwakeToken> SessionKeepAwake::begin(const std::string& reason) {
    const auto flags = static_cast<GtkApplicationInhibitFlags>(GTK_APPLICATION_INHIBIT_SUSPEND | GTK_APPLICATION_INHIBIT_IDLE);
    // A session without an inhibitor service answers 0; the token then ends nothing.
    return std::make_unique<SessionAwakeToken>(app_, gtk_application_inhibit(app_, nullptr, flags, reason.c_str()));
}

}  // namespace brindlow::gtk
