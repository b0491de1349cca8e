#pragma once

#include <webkit/webkit.h>

#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Download.h"
#include "platform/gtk/NetworkProcesses.h"
#include "platform/gtk/Ref.h"
#include "platform/gtk/SignalConnection.h"

namespace brindlow::gtk {

class DownloadRegistry;

// A WebKitDownload behind the core's Download contract. It keeps the engine object alive, so its
// identity (a number never reused) stays meaningful for as long as anyone holds it.
class EngineDownload final : public Download, public std::enable_shared_from_this<EngineDownload> {
public:
    EngineDownload(WebKitDownload* download, Identity identity, DownloadRegistry& registry);
    EngineDownload(const EngineDownload&) = delete;
    EngineDownload& operator=(const EngineDownload&) = delete;

    Identity identity() const override { return identity_; }
    void setDelegate(std::weak_ptr<DownloadDelegate> delegate) override { delegate_ = std::move(delegate); }
    std::optional<Url> originalRequest() const override;
    std::int64_t totalUnitCount() const override;
    double fractionCompleted() const override;
    std::int64_t receivedBytes() const override;
    void cancel() override;

    // Marks a download the shell started itself (startDownload), not one a response turned into.
    void markRequested() { requested_ = true; }
    bool requested() const { return requested_; }

private:
    static gboolean onDecideDestination(WebKitDownload* download, char* suggestedName, gpointer self);
    static void onFailed(WebKitDownload* download, GError* error, gpointer self);
    static void onFinished(WebKitDownload* download, gpointer self);
    static void onCreatedDestination(WebKitDownload* download, char* destination, gpointer self);
    void end();
    void removeEngineFileIfEmpty() const;

    Ref<WebKitDownload> download_;
    Identity identity_;
    DownloadRegistry& registry_;
    std::weak_ptr<DownloadDelegate> delegate_;
    bool failed_ = false;
    bool ended_ = false;
    bool requested_ = false;
    // The engine's network processes when the download started, one of them the download's own.
    std::vector<RunningProcess> networkProcesses_;
    // The file the engine made at the destination in place of ours (a file of its own, not the one
    // it was given), known by device and inode so that nothing else of that name is ever removed.
    struct MadeFile {
        std::string path;
        dev_t device = 0;
        ino_t inode = 0;
    };
    std::optional<MadeFile> engineFile_;
    std::vector<SignalConnection> connections_;
};

// Every download of the network session, from the engine's first word about it to its end.
class DownloadRegistry {
public:
    explicit DownloadRegistry(WebKitNetworkSession* session);
    DownloadRegistry(const DownloadRegistry&) = delete;
    DownloadRegistry& operator=(const DownloadRegistry&) = delete;

    // The adapter of an engine download, made on first sight.
    std::shared_ptr<EngineDownload> adopt(WebKitDownload* download);
    void forget(WebKitDownload* download);

private:
    static void onDownloadStarted(WebKitNetworkSession* session, WebKitDownload* download, gpointer self);

    std::map<WebKitDownload*, std::shared_ptr<EngineDownload>> live_;
    Download::Identity lastIdentity_ = 0;
    SignalConnection started_;
};

// Whether the engine may be given this destination: an absolute path of an empty regular file (the
// delegate's own, just made for it), beside which none of the engine's side files is there (it
// writes into "<path>.wkdownload" and moves a file of that name aside to "<path>.wkdownload~").
bool engineMayWrite(const std::string& path);

// Whether a download the engine calls finished was cut short, from the length the server announced
// (0: none), the bytes received (decoded, as they land in the file) and whether the body came with a
// content coding. Neither the engine nor libsoup reports a body that ends early, whatever its
// framing; only the announced length tells, and of an encoded body it is the encoded size.
bool cutShort(std::uint64_t announced, std::uint64_t received, bool encoded);

}  // namespace brindlow::gtk
