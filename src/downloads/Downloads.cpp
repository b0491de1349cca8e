#include "downloads/Downloads.h"

#include "downloads/DownloadAddress.h"
#include "platform/Weakly.h"

namespace brindlow {

Downloads::Downloads(Shell& shell) : shell_(shell) {}

void Downloads::fetch(const Url& part) {
    const std::string key = part.absoluteString();
    if (const auto running = fetching.find(key); running != fetching.end()) {
        tellPage("again", running->second);
        return;
    }
    const auto address = downloadAddress(part);
    if (!address) return;
    tellPage("start", nullptr);
    shell_.startDownload(WebRequest(*address),
                         weakly(shared_from_this(), [key](Downloads& self, std::shared_ptr<Download> download) {
                             if (!download) return;
                             download->setDelegate(self.weak_from_this());
                             self.openWhenDone[download->identity()] = key;
                             self.fetching[key] = download;
                             self.watchProgress();
                         }));
}

void Downloads::took(const std::shared_ptr<Download>& download) { download->setDelegate(weak_from_this()); }

// Not built yet: no destination is chosen, so every download is cancelled here.
void Downloads::decideDestination(const std::shared_ptr<Download>&, const DownloadResponse&, const std::string&,
                                  Once<void(std::optional<std::string>)> path) {
    path(std::nullopt);
}

// Not built yet: a download's end changes nothing (its entries stay in the maps).
void Downloads::didFinish(const std::shared_ptr<Download>&) {}

void Downloads::didFail(const std::shared_ptr<Download>&) {}

// Not built yet: the page hears nothing of its downloads.
void Downloads::tellPage(const std::string&, const std::shared_ptr<Download>&) {}

// Not built yet: no progress is reported.
void Downloads::watchProgress() {}

}  // namespace brindlow
