#include <algorithm>
#include <string>
#include <string_view>

#include "base/Settings.h"
#include "downloads/Downloads.h"
#include "downloads/FileNames.h"
#include "platform/Weakly.h"
#include "site/SiteDoor.h"

namespace brindlow {

void Downloads::finished(const std::shared_ptr<Download>& download) {
    std::erase_if(fetching_, [&](const auto& entry) { return entry.second == download->identity(); });
    if (const auto held = held_.find(download->identity()); held != held_.end()) held->second.fileName.reset();
}

// The page hears how an attachment download ended (before its name is forgotten), and nothing of
// the download is held after.
std::optional<Downloads::Held> Downloads::ended(const std::shared_ptr<Download>& download, DownloadStage stage) {
    if (isFetching(download)) tellPage(stage, download);
    finished(download);
    auto held = held_.extract(download->identity());
    unwatch();
    if (!held) return std::nullopt;
    return std::move(held.mapped());
}

void Downloads::didFinish(const std::shared_ptr<Download>& download) {
    const std::optional<Held> held = ended(download, DownloadStage::done);
    if (!held || !held->landed) return;
    const std::string& file = held->landed->path;
    const bool marked = markDownloaded(file, download->originalRequest());

    // Plain downloads stay where they landed.
    if (!held->part) return;
    const auto address = fileAddress(file);
    if (marked && address && SiteDoor::opensByItself(*address))
        open(file);
    else
        platform_.opener.revealFile(file);
}

// A document whose type has no application, or whose application does not start, is shown instead:
// the page has said "done", so something must come of it.
void Downloads::open(const std::string& file) {
    platform_.opener.openFile(file, weakly(shared_from_this(), [file](Downloads& self, bool opened) {
                                  if (!opened) self.platform_.opener.revealFile(file);
                              }));
}

void Downloads::didFail(const std::shared_ptr<Download>& download) {
    const std::optional<Held> held = ended(download, DownloadStage::failed);
    if (!held || !held->landed) return;
    const Taken& file = *held->landed;
    if (held->part) {
        // An attachment's folder is its own, made for it alone: nothing of a failed one stays.
        const std::string folder = parentFolder(file.path);
        if (parentFolder(folder) == settings().attachments) platform_.files.removeTree(folder);
    } else {
        // The engine may fail before it writes (an HTTP error comes after the destination was
        // chosen): the empty file made for it would pass for a finished download, and take the name
        // from the next try. A file with anything in it is left as the engine left it.
        platform_.files.removeEmptyFile(file.path, file.identity);
        // The engine writes into a side file beside ours and takes it away when a download fails,
        // unless its network process died first: then the half-written side file would stay under
        // the user's name. Any side file there is this download's: the name was taken only with
        // none beside it.
        for (const std::string_view ending : sideFileEndings) platform_.files.removeTree(file.path + std::string(ending));
    }
}

}  // namespace brindlow
