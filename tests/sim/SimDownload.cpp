/*
 * Lets a test fire the delegate callbacks of a download by hand. Each one locks the weak delegate
 * first, so once the delegate is gone nothing is called and a requested slot stays unanswered.
 */
#include "SimDownload.h"

namespace brindlow::sim {

std::shared_ptr<SimDownload> SimDownload::make(std::optional<Url> source) {
    static Identity next = 1;
    // std::make_shared cannot reach the private constructor, hence the plain new. Identities count
    // up from 1.
    return std::shared_ptr<SimDownload>(new SimDownload(next++, std::move(source)));
}

AnswerSlot<std::optional<std::string>> SimDownload::askDestination(const std::string& suggestedName,
                                                                   DownloadResponse response) {
    auto slot = answerSlot<std::optional<std::string>>();
    if (auto d = delegate_.lock())
        d->decideDestination(shared_from_this(), response, suggestedName, recordInto(slot));
    return slot;
}

void SimDownload::finish() {
    if (auto d = delegate_.lock()) d->didFinish(shared_from_this());
}

void SimDownload::fail() {
    if (auto d = delegate_.lock()) d->didFail(shared_from_this());
}

}  // namespace brindlow::sim
