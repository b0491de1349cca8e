/*
 * While downloads are being fetched, a repeating timer sends the page one "file-download" event
 * per entry of fetching_. watchProgress starts that timer, and the first tick that finds fetching_
 * empty drops it.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "base/Json.h"
#include "downloads/Downloads.h"
#include "platform/Weakly.h"
#include "site/TellFrames.h"

namespace brindlow {

namespace {
constexpr Seconds progressEvery = 1.0;
}  // namespace

void Downloads::tellPage(DownloadStage stage, const std::shared_ptr<Download>& download) {
    nlohmann::json detail = {{"stage", std::string(stageText(stage))}};
    if (download) {
        const Held* held = find(download->identity());
        detail["name"] = held && held->fileName ? *held->fileName : std::string();
        // Truncated, not rounded: 0.999 gives 99, so 100 appears only once the fraction reaches 1.
        const double percent = std::trunc(download->fractionCompleted() * 100);
        // Without a known total the event carries no percent. The finite check must come before
        // the cast, which is undefined for NaN or infinity.
        if (download->totalUnitCount() >= 1 && std::isfinite(percent))
            detail["percent"] = static_cast<std::int64_t>(percent);
    }
    const std::string event = "new CustomEvent('file-download', { detail: " + json::write(detail) + " })";
    shell_.runInPage(tellFramesScript(event));
}

void Downloads::watchProgress() {
    if (progressTimer_) return;
    progressTimer_ = platform_.timers.repeating(progressEvery, weakly(shared_from_this(), [](Downloads& self) {
                                                   self.tellProgress();
                                               }));
}

void Downloads::tellProgress() {
    if (fetching_.empty()) {
        // Clearing the pointer also lets watchProgress start a new timer later.
        progressTimer_.reset();
        return;
    }
    // Every id in fetching_ must have an entry in held_, since at() throws otherwise.
    for (const auto& [part, id] : fetching_) tellPage(DownloadStage::progress, held_.at(id).download);
}

bool Downloads::isFetching(const std::shared_ptr<Download>& download) const {
    return std::ranges::any_of(fetching_, [&](const auto& entry) { return entry.second == download->identity(); });
}

}  // namespace brindlow
