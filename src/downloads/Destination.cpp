#include <algorithm>

#include "base/Settings.h"
#include "downloads/Downloads.h"
#include "downloads/FileNames.h"

namespace brindlow {

namespace {

// The most names tried in one folder: "name", then "name 2" up to "name 1000". A folder that holds
// a thousand files of one name is no place to search further, one file-system call a name, on the
// main loop; the download fails instead.
constexpr std::uint64_t mostNamesTried = 1000;

}  // namespace

void Downloads::decideDestination(const std::shared_ptr<Download>& download, const DownloadResponse&,
                                  const std::string& suggestedName, Once<void(std::optional<std::string>)> path) {
    Held& held = hold(download);
    const bool attachment = held.part.has_value();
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
    held.fileName = name;

    const auto taken = takeName(*folder, name);
    if (!taken) {
        // Nothing could be written there: the engine is told to stop, which fails the download. The
        // attachment's own folder, made just now, goes with it; nothing else knows of it.
        if (attachment) platform_.files.removeTree(*folder);
        path(std::nullopt);
        return;
    }
    held.landed = *taken;
    path(taken->path);
}

// The first free name in the folder: the name itself, then "base 2.ext", "base 3.ext" and so on.
// Each candidate is made as a new empty file in one step, so a file that appears meanwhile (another
// download, another program) is never taken over, and the engine only ever writes over our own file.
// A name with one of the engine's side files beside it counts as taken: the engine would refuse to
// write there, and the side file may be another download's.
std::optional<Downloads::Taken> Downloads::takeName(const std::string& folder, const std::string& name) {
    for (std::uint64_t n = 1; n <= mostNamesTried; ++n) {
        const std::string candidate = folder + "/" + (n == 1 ? name : numberedName(name, n));
        const bool besideSideFile = std::ranges::any_of(sideFileEndings, [&](std::string_view ending) {
            return platform_.files.exists(candidate + std::string(ending));
        });
        if (!besideSideFile) {
            const NewFile made = platform_.files.createNewFile(candidate);
            switch (made.outcome) {
            case NewFile::Outcome::made:
                return Taken{candidate, made.identity};
            case NewFile::Outcome::failed:
                return std::nullopt;
            case NewFile::Outcome::taken:
                break;
            }
        }
    }
    return std::nullopt;
}

}  // namespace brindlow
