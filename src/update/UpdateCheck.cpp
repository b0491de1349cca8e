#include "update/UpdateCheck.h"

#include <algorithm>

#include "base/Json.h"
#include "base/Settings.h"
#include "platform/Weakly.h"

namespace brindlow {

namespace {

constexpr Seconds manifestTimeout = 20;
// The manifest is a few dozen bytes; a reply far larger than any manifest is not read on.
constexpr std::size_t largestManifest = 64 * 1024;
constexpr std::size_t buildLength = 12;

bool isBuild(const std::string& text) {
    return text.size() == buildLength && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

NotificationRequest updateNotification(const std::string& build) {
    NotificationRequest request;
    request.identifier = "update";
    request.title = "A new version of Brindlow is ready";
    request.body = "Click to download it. Open the downloaded package to install it with your software installer, "
                   "then quit Brindlow and start it again.";
    request.userInfo = {{"update", build}};
    return request;
}

}  // namespace

std::optional<std::string> offeredBuild(const HttpReply& reply) {
    if (reply.status != 200 || !reply.body) return std::nullopt;
    const auto manifest = json::parseObject(*reply.body);
    if (!manifest) return std::nullopt;
    auto build = manifest->maybeText("build");
    if (!build || !isBuild(*build)) return std::nullopt;
    return build;
}

UpdateCheck::UpdateCheck(Platform& platform, Shell& shell) : platform_(platform), shell_(shell) {}

bool UpdateCheck::checks() {
    // A build without a number could compare with nothing the manifest says.
    return settings().newestMac && isBuild(settings().buildNumber);
}

void UpdateCheck::checkUpdate() {
    if (!checks()) return;
    HttpRequest request{*settings().newestMac};
    request.timeout = manifestTimeout;
    request.cachePolicy = CachePolicy::ignoreLocalCache;
    request.addsStoredCookies = false;
    request.maximumBodySize = largestManifest;
    shell_.http().send(request, weakly(shared_from_this(), [](UpdateCheck& self, const HttpReply& reply) {
                           self.manifestReplied(reply);
                       }));
}

void UpdateCheck::manifestReplied(const HttpReply& reply) {
    const std::string& installed = settings().buildNumber;
    const auto offered = offeredBuild(reply);
    if (!offered || installed.size() != buildLength) return;
    // Builds are 12 digits, so text order is number order; an older build is never offered.
    const bool newer = installed < *offered;
    if (updateItem_) updateItem_->setHidden(!newer);
    if (newer) offer(*offered);
}

void UpdateCheck::offer(const std::string& build) {
    if (platform_.defaults.string("updateToldFor") == build) return;
    platform_.notifications.add(updateNotification(build),
                                weakly(shared_from_this(), [build](UpdateCheck& self, bool added) {
                                    // Remembered only once shown, so a failed post is tried again next time.
                                    if (added) self.platform_.defaults.setString("updateToldFor", build);
                                }));
}

void UpdateCheck::getUpdate() {
    if (settings().macDownload) platform_.opener.open(*settings().macDownload);
}

}  // namespace brindlow
