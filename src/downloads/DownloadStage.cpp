/*
 * Maps each stage to a string literal, so the returned view stays valid as long as the program
 * runs.
 */
#include "downloads/DownloadStage.h"

namespace brindlow {

std::string_view stageText(DownloadStage stage) {
    switch (stage) {
    case DownloadStage::start:
        return "start";
    case DownloadStage::progress:
        return "progress";
    case DownloadStage::done:
        return "done";
    case DownloadStage::failed:
        return "failed";
    case DownloadStage::again:
        return "again";
    }
    // Reached only by a value outside the enumerators.
    return {};
}

}  // namespace brindlow
