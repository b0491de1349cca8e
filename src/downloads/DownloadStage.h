#pragma once

#include <string_view>

namespace brindlow {

// How far an attachment download has come, as the page hears it in its "file-download" events.
enum class DownloadStage {
    // Just before the download is asked for; no download yet.
    start,
    // Once a second while it runs.
    progress,
    done,
    failed,
    // The page asked again for an attachment still being fetched.
    again,
};

// The stage as the page reads it: "start", "progress", "done", "failed" or "again".
std::string_view stageText(DownloadStage stage);

}  // namespace brindlow
