#include <algorithm>

#include "base/Settings.h"
#include "downloads/Downloads.h"

namespace brindlow {

namespace {

// The address as it may be kept on disk: without a user name and password, which would sit there in
// the clear, and without the fragment, which the server never saw and pages use for tokens.
std::string shareableAddress(const Url& url) {
    std::string text = url.absoluteString();
    if (const auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    const auto authority = text.find("//", url.scheme().size());
    if (authority != url.scheme().size() + 1) return text;
    const auto begin = authority + 2;
    const auto end = std::min(text.find_first_of("/?", begin), text.size());
    if (const auto at = text.rfind('@', end - 1); at != std::string::npos && at >= begin)
        text.erase(begin, at + 1 - begin);
    return text;
}

}  // namespace

bool Downloads::markDownloaded(const std::string& file, const std::optional<Url>& source) {
    Quarantine marks;
    marks.type = source && source->path().find("/part/") != std::string::npos ? Quarantine::Type::emailAttachment
                                                                                : Quarantine::Type::webDownload;
    marks.agentName = "Brindlow";
    // The running application's identifier is the one it was built with.
    marks.agentBundleIdentifier = settings().appId;
    marks.timeStamp = platform_.clock.now();
    if (source) marks.origin = shareableAddress(*source);
    if (!platform_.files.setQuarantine(file, marks)) return false;
    return platform_.files.quarantine(file).has_value();
}

}  // namespace brindlow
