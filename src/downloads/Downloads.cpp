/*
 * Starts downloads and looks up their records: held_ keeps one per download identity, and
 * fetching_ leads from an attachment's address to that identity. An attachment goes from fetch
 * through the shell to started, which fills both maps. A plain download enters through took, which
 * sets no part, and that absence tells the two kinds apart later.
 */
#include "downloads/Downloads.h"

#include "downloads/DownloadAddress.h"
#include "platform/Weakly.h"

namespace brindlow {

Downloads::Downloads(Platform& platform, Shell& shell) : platform_(platform), shell_(shell) {}

void Downloads::fetch(const Url& part) {
    const std::string key = part.absoluteString();
    if (const auto running = fetching_.find(key); running != fetching_.end()) {
        // Needs a record behind each fetching_ entry, or at() throws: started makes the record
        // first, and ended drops the entry before the record.
        tellPage(DownloadStage::again, held_.at(running->second).download);
        return;
    }
    const auto address = downloadAddress(part);
    // An address that does not parse ends here, before the page hears "start".
    if (!address) return;
    tellPage(DownloadStage::start, nullptr);
    shell_.startDownload(WebRequest(*address),
                         weakly(shared_from_this(), [key](Downloads& self, std::shared_ptr<Download> download) {
                             if (download)
                                 self.started(key, download);
                             else
                                 self.tellPage(DownloadStage::failed, nullptr);  // the page heard "start"
                         }));
}

void Downloads::started(const std::string& part, const std::shared_ptr<Download>& download) {
    download->setDelegate(weak_from_this());
    // Set before a destination is chosen, since decideDestination picks the attachments folder by
    // it.
    hold(download).part = part;
    fetching_[part] = download->identity();
    watchProgress();
    watch(download);
}

void Downloads::took(const std::shared_ptr<Download>& download) {
    download->setDelegate(weak_from_this());
    watch(download);
}

// The reference survives other records coming and going, as std::map does not move its elements,
// but not the removal of its own.
Downloads::Held& Downloads::hold(const std::shared_ptr<Download>& download) {
    Held& held = held_[download->identity()];
    if (!held.download) held.download = download;
    return held;
}

const Downloads::Held* Downloads::find(Download::Identity id) const {
    const auto found = held_.find(id);
    return found == held_.end() ? nullptr : &found->second;
}

std::shared_ptr<Download> Downloads::fetching(const std::string& part) const {
    const auto running = fetching_.find(part);
    if (running == fetching_.end()) return nullptr;
    const Held* held = find(running->second);
    return held ? held->download : nullptr;
}

std::optional<std::string> Downloads::openWhenDone(Download::Identity id) const {
    const Held* held = find(id);
    if (!held || !held->part) return std::nullopt;
    return held->landed ? held->landed->path : *held->part;
}

std::optional<std::string> Downloads::landed(Download::Identity id) const {
    const Held* held = find(id);
    if (!held || !held->landed) return std::nullopt;
    return held->landed->path;
}

std::optional<std::string> Downloads::fileName(Download::Identity id) const {
    const Held* held = find(id);
    // Empty until decideDestination names the file, and again once finished has run.
    return held ? held->fileName : std::nullopt;
}

}  // namespace brindlow
