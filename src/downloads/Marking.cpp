#include "base/Settings.h"
#include "downloads/Downloads.h"

namespace brindlow {

bool Downloads::markDownloaded(const std::string& file, const std::optional<Url>& source) {
    Quarantine marks;
    marks.type = source && source->path().find("/part/") != std::string::npos ? Quarantine::Type::emailAttachment
                                                                                : Quarantine::Type::webDownload;
    marks.agentName = "Brindlow";
    // The running application's identifier is the one it was built with.
    marks.agentBundleIdentifier = settings().appId;
    marks.timeStamp = platform_.clock.now();
    if (source) marks.origin = source->absoluteString();
    if (!platform_.files.setQuarantine(file, marks)) return false;
    return platform_.files.quarantine(file).has_value();
}

}  // namespace brindlow
