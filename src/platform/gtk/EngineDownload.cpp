#include "platform/gtk/EngineDownload.h"

#include <glib/gstdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "platform/gtk/AnswerOnce.h"
#include "platform/gtk/EngineWebView.h"
#include "platform/gtk/Owned.h"

namespace brindlow::gtk {

namespace {

bool emptyFile(const std::string& path) {
    GStatBuf status;
    return g_lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0;
}

bool there(const std::string& path) {
    GStatBuf status;
    return g_lstat(path.c_str(), &status) == 0;
}

// Whether the body came with a content coding (the engine decodes it on the way to the file).
bool encoded(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    const char* coding = headers ? soup_message_headers_get_list(headers, "Content-Encoding") : nullptr;
    return coding && g_ascii_strcasecmp(coding, "identity") != 0 && *coding != '\0';
}

// The engine writes over the file it is given (ours) and, on failure, deletes it; a path that is
// anything else is refused, so nothing of the user's is ever written over or deleted.
void setDestination(WebKitDownload* download, const std::optional<std::string>& path) {
    if (!path || !engineMayWrite(*path)) {
        // Our own new file, refused only for what lies beside it, does not stay behind.
        if (path && g_path_is_absolute(path->c_str()) && emptyFile(*path)) g_unlink(path->c_str());
        webkit_download_cancel(download);
        return;
    }
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, path->c_str());
}

}  // namespace

bool engineMayWrite(const std::string& path) {
    return g_path_is_absolute(path.c_str()) && emptyFile(path) &&
           std::ranges::none_of(sideFileEndings, [&](std::string_view ending) { return there(path + std::string(ending)); });
}

// An encoded body decodes to more or less than it took on the wire, so its received count says
// nothing against its length, except this: no encoder in use grows a body by more than a little
// (deflate's stored blocks add 5 bytes to each 64 KiB, brotli's and zstd's raw blocks less, and
// their headers and trailers a few bytes). A body that decoded to clearly less than what came must
// have decoded to had it been whole was cut. A compressible body cut short cannot be told at all.
bool cutShort(std::uint64_t announced, std::uint64_t received, bool encoded) {
    if (announced == 0) return false;
    if (!encoded) return received < announced;
    constexpr std::uint64_t headers = 1024;
    return received + received / 256 + headers < announced;
}

EngineDownload::EngineDownload(WebKitDownload* download, Identity identity, DownloadRegistry& registry)
    : download_(Ref<WebKitDownload>::retain(download)),
      identity_(identity),
      registry_(registry),
      networkProcesses_(networkProcesses()) {
    connections_.emplace_back(download, "decide-destination", G_CALLBACK(onDecideDestination), this);
    connections_.emplace_back(download, "failed", G_CALLBACK(onFailed), this);
    connections_.emplace_back(download, "finished", G_CALLBACK(onFinished), this);
    connections_.emplace_back(download, "created-destination", G_CALLBACK(onCreatedDestination), this);
}

std::optional<Url> EngineDownload::originalRequest() const {
    WebKitURIRequest* request = webkit_download_get_request(download_.get());
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return uri ? Url::parse(uri) : std::nullopt;
}

std::int64_t EngineDownload::totalUnitCount() const {
    WebKitURIResponse* response = webkit_download_get_response(download_.get());
    if (!response) return -1;
    const guint64 length = webkit_uri_response_get_content_length(response);
    return length == 0 ? -1 : static_cast<std::int64_t>(length);
}

double EngineDownload::fractionCompleted() const {
    return webkit_download_get_estimated_progress(download_.get());
}

std::int64_t EngineDownload::receivedBytes() const {
    return static_cast<std::int64_t>(webkit_download_get_received_data_length(download_.get()));
}

void EngineDownload::cancel() {
    if (ended_) return;
    // Once its network process has died the engine neither ends the download nor survives being asked
    // to cancel it (it reaches into the dead process's freed records): such a download is over, with
    // nothing left to stop.
    if (!networkProcesses_.empty() && !anyRuns(networkProcesses_)) {
        // Nor does it remove the file it made: an empty one of the download's name would stay.
        removeEngineFileIfEmpty();
        return;
    }
    webkit_download_cancel(download_.get());
}

void EngineDownload::removeEngineFileIfEmpty() const {
    if (!engineFile_) return;
    GStatBuf status;
    if (g_lstat(engineFile_->path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != 0) return;
    if (status.st_dev == engineFile_->device && status.st_ino == engineFile_->inode) g_unlink(engineFile_->path.c_str());
}

void EngineDownload::onCreatedDestination(WebKitDownload*, char* destination, gpointer self) {
    if (!destination) return;
    // A path, or a file URI from engines that still speak in URIs.
    std::string path = destination;
    if (g_str_has_prefix(destination, "file:")) path = takeString(g_filename_from_uri(destination, nullptr, nullptr));
    GStatBuf status;
    if (path.empty() || g_lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
    static_cast<EngineDownload*>(self)->engineFile_ = MadeFile{path, status.st_dev, status.st_ino};
}

gboolean EngineDownload::onDecideDestination(WebKitDownload* download, char* suggestedName, gpointer self) {
    auto* me = static_cast<EngineDownload*>(self);
    auto delegate = me->delegate_.lock();
    if (!delegate) {
        // Nobody takes it: the engine's own choice would be the download folder, where it deletes a
        // file of the same name when it cannot write.
        webkit_download_cancel(download);
        return TRUE;
    }

    DownloadResponse response;
    if (WebKitURIResponse* r = webkit_download_get_response(download)) {
        if (const char* uri = webkit_uri_response_get_uri(r)) response.url = Url::parse(uri);
        if (const char* mime = webkit_uri_response_get_mime_type(r)) response.mimeType = mime;
        const guint64 length = webkit_uri_response_get_content_length(r);
        response.expectedLength = length == 0 ? -1 : static_cast<std::int64_t>(length);
    }
    // Answered with a path, or the download is cancelled when the answer never comes.
    auto question = answerOnce(Ref<WebKitDownload>::retain(download), webkit_download_cancel);
    // The suggestion goes as the engine gives it: the core makes the file name.
    delegate->decideDestination(me->shared_from_this(), response, suggestedName ? suggestedName : "",
                                [question](std::optional<std::string> path) {
                                    question->answer([&](WebKitDownload* d) { setDestination(d, path); });
                                });
    return TRUE;
}

void EngineDownload::onFailed(WebKitDownload*, GError*, gpointer self) {
    static_cast<EngineDownload*>(self)->failed_ = true;
}

void EngineDownload::onFinished(WebKitDownload*, gpointer self) {
    static_cast<EngineDownload*>(self)->end();
}

void EngineDownload::end() {
    if (ended_) return;
    ended_ = true;
    auto self = shared_from_this();
    // A server that closes early ends the download as finished without a failure: the length tells.
    bool complete = !failed_;
    if (WebKitURIResponse* response = webkit_download_get_response(download_.get())) {
        if (!failed_ && cutShort(webkit_uri_response_get_content_length(response),
                                 webkit_download_get_received_data_length(download_.get()), encoded(response))) {
            complete = false;
            // The engine thinks it is done and leaves the cut-off file behind: a failed download must
            // not look like a file to open.
            if (const char* destination = webkit_download_get_destination(download_.get())) g_unlink(destination);
        }
    }
    if (auto delegate = delegate_.lock()) {
        if (complete)
            delegate->didFinish(self);
        else
            delegate->didFail(self);
    }
    connections_.clear();
    registry_.forget(download_.get());
}

DownloadRegistry::DownloadRegistry(WebKitNetworkSession* session)
    : started_(session, "download-started", G_CALLBACK(onDownloadStarted), this) {}

std::shared_ptr<EngineDownload> DownloadRegistry::adopt(WebKitDownload* download) {
    auto& entry = live_[download];
    if (!entry) entry = std::make_shared<EngineDownload>(download, ++lastIdentity_, *this);
    return entry;
}

void DownloadRegistry::forget(WebKitDownload* download) {
    live_.erase(download);
}

void DownloadRegistry::onDownloadStarted(WebKitNetworkSession*, WebKitDownload* download, gpointer self) {
    auto adopted = static_cast<DownloadRegistry*>(self)->adopt(download);
    WebKitWebView* view = webkit_download_get_web_view(download);
    EngineWebView* owner = view ? EngineWebView::owning(view) : nullptr;
    // A download the shell asked for reaches its requester through startDownload() instead.
    if (owner && !owner->startingDownload() && !adopted->requested()) owner->responseBecameDownload(adopted);
}

}  // namespace brindlow::gtk
