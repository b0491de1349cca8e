#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/Url.h"
#include "platform/Platform.h"

namespace brindlow {

// Attachments and other downloads of the main web view, and the delegate of every download it is
// handed. Today it starts attachment downloads and keeps track of them; choosing a destination,
// progress and completion are not built yet, so every download is cancelled. Lives on the main
// loop; made with std::make_shared, since downloads hold it weakly.
class Downloads final : public DownloadDelegate, public std::enable_shared_from_this<Downloads> {
public:
    // What the downloads need from the rest of the shell.
    class Shell {
    public:
        virtual ~Shell() = default;
        // Starts a download in the main web view's session.
        virtual void startDownload(const WebRequest& request, Once<void(std::shared_ptr<Download>)> started) = 0;
        // Runs a script in the main web view's page; no result is read.
        virtual void runInPage(const std::string& script) = 0;
    };

    explicit Downloads(Shell& shell);

    // The page opened an email's attachment part: fetch it, unless it is being fetched already.
    void fetch(const Url& part);
    // A response of the main web view became this download.
    void took(const std::shared_ptr<Download>& download);

    void decideDestination(const std::shared_ptr<Download>& download, const DownloadResponse& response,
                           const std::string& suggestedName, Once<void(std::optional<std::string>)> path) override;
    void didFinish(const std::shared_ptr<Download>& download) override;
    void didFail(const std::shared_ptr<Download>& download) override;
    void tellPage(const std::string& stage, const std::shared_ptr<Download>& download);
    void watchProgress();

    // ---- State ----
    // An attachment's address, by download, until its destination is chosen.
    std::map<Download::Identity, std::string> openWhenDone;
    // Attachment downloads in progress, by the part's address.
    std::map<std::string, std::shared_ptr<Download>> fetching;

private:
    Shell& shell_;
};

}  // namespace brindlow
