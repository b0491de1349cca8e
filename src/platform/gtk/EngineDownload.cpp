#include "platform/gtk/EngineDownload.h"

#include <glib/gstdio.h>

#include <string>

#include "platform/gtk/AnswerOnce.h"
#include "platform/gtk/EngineWebView.h"
#include "platform/gtk/Owned.h"

namespace brindlow::gtk {

std::string bareFileName(const char* suggested) {
    std::string name = suggested ? takeString(g_path_get_basename(suggested)) : std::string();
    for (char& c : name)
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    if (name.empty() || name == "." || name == ".." || name == "/") return "download";
    return name;
}

namespace {

// The engine hangs on a URI and deletes a file that is already there: only a new absolute path
// gets through.
void setDestination(WebKitDownload* download, const std::optional<std::string>& path) {
    if (!path || !g_path_is_absolute(path->c_str()) || g_file_test(path->c_str(), G_FILE_TEST_EXISTS)) {
        webkit_download_cancel(download);
        return;
    }
    webkit_download_set_destination(download, path->c_str());
}

}  // namespace

EngineDownload::EngineDownload(WebKitDownload* download, Identity identity, DownloadRegistry& registry)
    : download_(Ref<WebKitDownload>::retain(download)), identity_(identity), registry_(registry) {
    connections_.emplace_back(download, "decide-destination", G_CALLBACK(onDecideDestination), this);
    connections_.emplace_back(download, "failed", G_CALLBACK(onFailed), this);
    connections_.emplace_back(download, "finished", G_CALLBACK(onFinished), this);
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

void EngineDownload::cancel() {
    if (!ended_) webkit_download_cancel(download_.get());
}

gboolean EngineDownload::onDecideDestination(WebKitDownload* download, char* suggestedName, gpointer self) {
    auto* me = static_cast<EngineDownload*>(self);
    auto delegate = me->delegate_.lock();
    if (!delegate) return FALSE;

    DownloadResponse response;
    if (WebKitURIResponse* r = webkit_download_get_response(download)) {
        if (const char* uri = webkit_uri_response_get_uri(r)) response.url = Url::parse(uri);
        if (const char* mime = webkit_uri_response_get_mime_type(r)) response.mimeType = mime;
        const guint64 length = webkit_uri_response_get_content_length(r);
        response.expectedLength = length == 0 ? -1 : static_cast<std::int64_t>(length);
    }
    // Answered with a path, or the download is cancelled when the answer never comes.
    auto question = answerOnce(Ref<WebKitDownload>::retain(download), webkit_download_cancel);
    delegate->decideDestination(me->shared_from_this(), response, bareFileName(suggestedName),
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
        const guint64 expected = webkit_uri_response_get_content_length(response);
        if (!failed_ && expected > 0 && webkit_download_get_received_data_length(download_.get()) < expected) {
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
