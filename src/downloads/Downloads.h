#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/Url.h"
#include "downloads/DownloadStage.h"
#include "platform/Platform.h"

namespace brindlow {

// Attachments and other downloads of the main web view, and the delegate of every download it is
// handed. An attachment lands in a fresh folder of the attachments cache, the page hears how far it
// has come, and once done it is opened or shown; any other download lands in the user's Downloads
// folder and stays there. Finished files are marked as downloaded; a failed download leaves nothing
// of ours behind, and one that receives nothing for a while fails. Lives on the main loop; made with
// std::make_shared, since downloads and the timers hold it weakly.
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

    Downloads(Platform& platform, Shell& shell);
    Downloads(const Downloads&) = delete;
    Downloads& operator=(const Downloads&) = delete;

    // ---- Starting (Downloads.cpp) ----
    // The page opened an email's attachment part: fetch it, unless it is being fetched already.
    void fetch(const Url& part);
    // A response of the main web view became this download (a plain download).
    void took(const std::shared_ptr<Download>& download);

    // ---- Destination (Destination.cpp) and marking (Marking.cpp) ----
    void decideDestination(const std::shared_ptr<Download>& download, const DownloadResponse& response,
                           const std::string& suggestedName, Once<void(std::optional<std::string>)> path) override;
    // Marks a finished file as downloaded from `source`; true when the marks are on the file after.
    bool markDownloaded(const std::string& file, const std::optional<Url>& source);

    // ---- Progress (Progress.cpp) ----
    void tellPage(DownloadStage stage, const std::shared_ptr<Download>& download);
    void watchProgress();

    // ---- Completion (Completion.cpp) ----
    void finished(const std::shared_ptr<Download>& download);
    void didFinish(const std::shared_ptr<Download>& download) override;
    void didFail(const std::shared_ptr<Download>& download) override;

    // ---- What the downloads hold, read-only (Downloads.cpp) ----
    // The attachment download running for the part's address as the page asked for it; null when none runs.
    std::shared_ptr<Download> fetching(const std::string& part) const;
    // How many attachment downloads run.
    std::size_t fetchingCount() const { return fetching_.size(); }
    // Attachment downloads only: the attachment's address (absolute text) from the start, then the
    // path of the file it lands in once that is chosen.
    std::optional<std::string> openWhenDone(Download::Identity id) const;
    // The file chosen for the download (both kinds).
    std::optional<std::string> landed(Download::Identity id) const;
    // The name taken for the download, before any number added against a collision.
    std::optional<std::string> fileName(Download::Identity id) const;
    // How many downloads are held: from the moment each is handed over until it ends.
    std::size_t held() const { return held_.size(); }
    // Whether the progress timer runs.
    bool progressRuns() const { return progressTimer_ != nullptr; }

private:
    // A file made for a download to land in.
    struct Taken {
        std::string path;
        FileIdentity identity;
    };
    // What is known of one download, from the moment it is handed over until it ends.
    struct Held {
        std::shared_ptr<Download> download;
        // Attachment downloads only: the part's address (absolute text) as the page asked for it.
        std::optional<std::string> part;
        // The name taken, before any number added against a collision; forgotten once it ends.
        std::optional<std::string> fileName;
        // The file made for it to land in: a failed one's is removed while still empty.
        std::optional<Taken> landed;
        // What it had received at the last look for stalls, and for how long since then it received nothing.
        std::int64_t received = 0;
        Seconds quiet = 0;
    };

    // ---- Downloads.cpp ----
    // The record of a download handed over; made when first seen.
    Held& hold(const std::shared_ptr<Download>& download);
    const Held* find(Download::Identity id) const;
    void started(const std::string& part, const std::shared_ptr<Download>& download);
    // ---- Progress.cpp ----
    void tellProgress();
    bool isFetching(const std::shared_ptr<Download>& download) const;
    // ---- Destination.cpp ----
    std::optional<Taken> takeName(const std::string& folder, const std::string& name);
    // ---- Completion.cpp ----
    std::optional<Held> ended(const std::shared_ptr<Download>& download, DownloadStage stage);
    void open(const std::string& file);
    // ---- Stalls (Stalls.cpp) ----
    void watch(const std::shared_ptr<Download>& download);
    void unwatch();
    void lookForStalls();
    void stalled(const std::shared_ptr<Download>& download);

    Platform& platform_;
    Shell& shell_;
    // Every download handed over, until it ends.
    std::map<Download::Identity, Held> held_;
    // Attachment downloads in progress, by the part's address as the page asked for it: the source
    // of the page's events.
    std::map<std::string, Download::Identity> fetching_;
    // Ticks once a second while attachment downloads run.
    std::unique_ptr<Timer> progressTimer_;
    // Looks at the running downloads every few seconds while any runs.
    std::unique_ptr<Timer> stallTimer_;
};

}  // namespace brindlow
