/*
 * Turns the build's texts into checked Settings, or into the reason the process cannot start. The
 * first failed check returns, so later lines can dereference what earlier ones parsed. Reasons
 * have no closing full stop because main prints them inside its own sentence.
 */
#include "main/StartupSettings.h"

namespace brindlow {

namespace {

// An address that may be left empty: absent then, the address otherwise, or nothing when it does
// not parse.
std::optional<std::optional<Url>> optionalAddress(const std::string& text) {
    // The outer optional says whether the text was acceptable, the inner one whether there is an
    // address.
    if (text.empty()) return std::optional<Url>();
    auto url = Url::parse(text);
    if (!url) return std::nullopt;
    return std::optional<Url>(std::move(*url));
}

}  // namespace

std::variant<Settings, std::string> startupSettings(const BuildTexts& build, const std::optional<std::string>& caches) {
    const auto site = Url::parse(build.site);
    if (!site) return "the home address \"" + build.site + "\" is not an absolute address";
    const auto newestMac = optionalAddress(build.newestMac);
    if (!newestMac) return "the update manifest address \"" + build.newestMac + "\" is not an absolute address";
    const auto macDownload = optionalAddress(build.macDownload);
    if (!macDownload) return "the installer address \"" + build.macDownload + "\" is not an absolute address";
    // Tests the inner optionals. An installer address without a manifest passes.
    if (*newestMac && !*macDownload) return std::string("the update manifest has no installer address beside it");
    if (!caches || caches->empty() || caches->front() != '/') return std::string("there is no per-user caches folder");

    std::string attachments = *caches;
    // "/home/u/.cache" and "/home/u/.cache/" both give "/home/u/.cache/Brindlow/Attachments".
    if (attachments.back() != '/') attachments += '/';
    attachments += "Brindlow/Attachments";
    // Filled by position, so the order must match the fields of Settings.
    return Settings{*site, build.appDomain, 5.0, *newestMac, *macDownload, std::move(attachments),
                    build.appId, build.keychainService, build.buildNumber};
}

std::string shownVersion(const BuildTexts& build) {
    if (build.buildNumber.empty()) return build.version;
    return build.version + " (build " + build.buildNumber + ")";
}

}  // namespace brindlow
