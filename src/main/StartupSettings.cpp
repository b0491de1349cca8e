#include "main/StartupSettings.h"

namespace brindlow {

std::variant<Settings, std::string> startupSettings(const BuildTexts& build, const std::optional<std::string>& caches) {
    const auto site = Url::parse(build.site);
    if (!site) return "the home address \"" + build.site + "\" is not an absolute address";
    const auto newestMac = Url::parse(build.newestMac);
    if (!newestMac) return "the update manifest address \"" + build.newestMac + "\" is not an absolute address";
    const auto macDownload = Url::parse(build.macDownload);
    if (!macDownload) return "the installer address \"" + build.macDownload + "\" is not an absolute address";
    if (!caches || caches->empty() || caches->front() != '/') return std::string("there is no per-user caches folder");

    std::string attachments = *caches;
    if (attachments.back() != '/') attachments += '/';
    attachments += "Brindlow/Attachments";
    return Settings{*site, build.appDomain, 5.0, *newestMac, *macDownload, std::move(attachments),
                    build.appId, build.keychainService, build.buildNumber};
}

}  // namespace brindlow
