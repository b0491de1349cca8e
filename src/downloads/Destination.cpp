#include "base/Settings.h"
#include "downloads/Downloads.h"
#include "downloads/FileNames.h"

namespace brindlow {

void Downloads::decideDestination(const std::shared_ptr<Download>& download, const DownloadResponse&,
                                  const std::string& suggestedName, Once<void(std::optional<std::string>)> path) {
    const Download::Identity id = download->identity();
    const bool attachment = openWhenDone.contains(id);
    std::optional<std::string> folder = attachment ? std::optional<std::string>(settings().attachments + "/" +
                                                                                 platform_.random.uuid())
                                                   : platform_.files.downloadsDirectory();
    if (!folder) {
        path(std::nullopt);
        return;
    }
    // A folder that cannot be made shows when its file cannot be made either.
    platform_.files.createDirectories(*folder);

    const std::string name = fileNameFor(suggestedName);
    fileNames[id] = name;

    const auto candidate = takeName(*folder, name);
    if (!candidate) {
        // Nothing could be written there: the engine is told to stop, which fails the download. The
        // attachment's own folder, made just now, goes with it; nothing else knows of it.
        if (attachment) platform_.files.removeTree(*folder);
        path(std::nullopt);
        return;
    }
    if (attachment) openWhenDone[id] = *candidate;
    landed[id] = *candidate;
    path(*candidate);
}

// The first free name in the folder: the name itself, then "base 2.ext", "base 3.ext" and so on.
// Each candidate is made as a new empty file in one step, so a file that appears meanwhile (another
// download, another program) is never taken over, and the engine only ever writes over our own file.
std::optional<std::string> Downloads::takeName(const std::string& folder, const std::string& name) {
    std::string candidate = folder + "/" + name;
    for (std::uint64_t n = 2;; ++n) {
        switch (platform_.files.createNewFile(candidate)) {
        case NewFile::made:
            return candidate;
        case NewFile::failed:
            return std::nullopt;
        case NewFile::taken:
            break;
        }
        candidate = folder + "/" + numberedName(name, n);
    }
}

}  // namespace brindlow
