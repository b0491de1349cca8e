#include <cmath>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/Json.h"
#include "base/Settings.h"
#include "downloads/Downloads.h"
#include "downloads/FileNames.h"
#include "platform/Weakly.h"
#include "site/SiteDoor.h"

namespace brindlow {

namespace {
constexpr Seconds progressEvery = 1.0;
}  // namespace

void Downloads::tellPage(const std::string& stage, const std::shared_ptr<Download>& download) {
    nlohmann::json detail = {{"stage", stage}};
    if (download) {
        const auto name = fileNames.find(download->identity());
        detail["name"] = name == fileNames.end() ? std::string() : name->second;
        const double percent = std::trunc(download->fractionCompleted() * 100);
        if (download->totalUnitCount() >= 1 && std::isfinite(percent))
            detail["percent"] = static_cast<std::int64_t>(percent);
    }
    const std::string event = "new CustomEvent('file-download', { detail: " + json::write(detail) + " })";
    shell_.runInPage(
        "for (const w of [window, ...Array.from(document.querySelectorAll('iframe'), (f) => f.contentWindow)]) {\n"
        "  try { w.dispatchEvent(" +
        event + "); } catch (e) {}\n}");
}

void Downloads::watchProgress() {
    if (progressTimer) return;
    progressTimer = platform_.timers.repeating(progressEvery, weakly(shared_from_this(), [](Downloads& self) {
                                                   self.tellProgress();
                                               }));
}

void Downloads::tellProgress() {
    if (fetching.empty()) {
        progressTimer.reset();
        return;
    }
    for (const auto& [key, download] : fetching) tellPage("progress", download);
}

bool Downloads::isFetching(const std::shared_ptr<Download>& download) const {
    for (const auto& [key, running] : fetching)
        if (running->identity() == download->identity()) return true;
    return false;
}

void Downloads::finished(const std::shared_ptr<Download>& download) {
    std::erase_if(fetching, [&](const auto& entry) { return entry.second->identity() == download->identity(); });
    fileNames.erase(download->identity());
}

void Downloads::didFinish(const std::shared_ptr<Download>& download) {
    const Download::Identity id = download->identity();
    if (isFetching(download)) tellPage("done", download);
    finished(download);
    unwatch(download);
    madeFiles_.erase(id);

    std::optional<std::string> file;
    if (auto entry = landed.extract(id)) file = std::move(entry.mapped());
    const bool marked = file && markDownloaded(*file, download->originalRequest());

    std::optional<std::string> target;
    if (auto entry = openWhenDone.extract(id)) target = std::move(entry.mapped());
    // Until its file is chosen an attachment has only its address, which is nothing to open or show.
    if (!target || !file) return;
    const auto address = fileAddress(*target);
    if (marked && address && SiteDoor::opensByItself(*address))
        open(*target);
    else
        platform_.opener.revealFile(*target);
}

// A document whose type has no application, or whose application does not start, is shown instead:
// the page has said "done", so something must come of it.
void Downloads::open(const std::string& file) {
    platform_.opener.openFile(file, weakly(shared_from_this(), [file](Downloads& self, bool opened) {
                                  if (!opened) self.platform_.opener.revealFile(file);
                              }));
}

void Downloads::didFail(const std::shared_ptr<Download>& download) {
    const Download::Identity id = download->identity();
    if (isFetching(download)) tellPage("failed", download);
    finished(download);
    unwatch(download);
    const bool attachment = openWhenDone.erase(id) > 0;
    const auto file = landed.extract(id);
    const auto made = madeFiles_.extract(id);
    if (!file) return;
    if (attachment) {
        // An attachment's folder is its own, made for it alone: nothing of a failed one stays.
        const std::string folder = parentFolder(file.mapped());
        if (parentFolder(folder) == settings().attachments) platform_.files.removeTree(folder);
    } else if (made) {
        // The engine may fail before it writes (an HTTP error comes after the destination was
        // chosen): the empty file made for it would pass for a finished download, and take the name
        // from the next try. A file with anything in it is left as the engine left it.
        platform_.files.removeEmptyFile(file.mapped(), made.mapped());
        // The engine writes into a side file beside ours and takes it away when a download fails,
        // unless its network process died first: then the half-written side file would stay under
        // the user's name. Any side file there is this download's: the name was taken only with
        // none beside it.
        for (const std::string_view ending : sideFileEndings) platform_.files.removeTree(file.mapped() + std::string(ending));
    }
}

}  // namespace brindlow
