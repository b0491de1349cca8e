/*
 * Maps an application id to its settings path, and combines the desktop's switches with the
 * server's answer into one status and style.
 */
#include "platform/gtk/BannerPolicy.h"

namespace brindlow::gtk {

std::string desktopPolicyPath(const std::string& appId) {
    std::string label;
    for (const char c : appId) {
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        const bool kept = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9') || lower == '-';
        const char next = kept ? lower : '-';
        // Runs collapse while the label grows: "Org.Foo__Bar" gives "org-foo-bar".
        if (next == '-' && !label.empty() && label.back() == '-') continue;
        label += next;
    }
    return "/org/gnome/desktop/notifications/application/" + label + "/";
}

NotificationSettings bannerSettings(const std::optional<DesktopPolicy>& policy, std::optional<bool> server) {
    // The order matters: a desktop refusal wins even when the server is unknown, and an absent
    // policy leaves the decision to the server.
    if (policy && !policy->enable) return {AuthorizationStatus::denied, AlertStyle::none};
    if (policy && !policy->showBanners) return {AuthorizationStatus::authorized, AlertStyle::none};
    if (!server) return {AuthorizationStatus::other, AlertStyle::none};
    if (!*server) return {AuthorizationStatus::denied, AlertStyle::none};
    return {AuthorizationStatus::authorized, AlertStyle::banner};
}

}  // namespace brindlow::gtk
