#include "downloads/Downloads.h"

#include "downloads/DownloadAddress.h"
#include "platform/Weakly.h"

namespace brindlow {

Downloads::Downloads(Platform& platform, Shell& shell) : platform_(platform), shell_(shell) {}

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
                             if (download)
                                 self.started(key, download);
                             else
                                 self.tellPage("failed", nullptr);  // the page heard "start"
                         }));
}

void Downloads::started(const std::string& key, const std::shared_ptr<Download>& download) {
    download->setDelegate(weak_from_this());
    openWhenDone[download->identity()] = key;
    fetching[key] = download;
    watchProgress();
    watch(download);
}

void Downloads::took(const std::shared_ptr<Download>& download) {
    download->setDelegate(weak_from_this());
    watch(download);
}

}  // namespace brindlow
