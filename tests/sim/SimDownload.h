/*
 * Plays a platform download that transfers nothing by itself: the test sets the progress fields,
 * which the getters hand to the core, and decides when a delegate callback fires. Objects come
 * from make, which puts them in a shared_ptr at once; the callbacks pass shared_from_this and
 * depend on that.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Answered.h"
#include "platform/Download.h"

namespace brindlow::sim {

// A download a test drives: ask where it goes, report progress, finish or fail it.
class SimDownload final : public Download, public std::enable_shared_from_this<SimDownload> {
public:
    static std::shared_ptr<SimDownload> make(std::optional<Url> source = std::nullopt);

    Identity identity() const override { return identity_; }
    void setDelegate(std::weak_ptr<DownloadDelegate> delegate) override { delegate_ = std::move(delegate); }
    std::optional<Url> originalRequest() const override { return source_; }
    std::int64_t totalUnitCount() const override { return total; }
    double fractionCompleted() const override { return fraction; }
    std::int64_t receivedBytes() const override { return received; }
    // Only sets the flag; no delegate callback follows unless the test fires one.
    void cancel() override { cancelled = true; }

    bool hasDelegate() const { return !delegate_.expired(); }
    std::shared_ptr<DownloadDelegate> delegate() const { return delegate_.lock(); }

    // The delegate may answer after this returns, so check the slot's answered flag before reading
    // its value.
    AnswerSlot<std::optional<std::string>> askDestination(const std::string& suggestedName,
                                                          DownloadResponse response = {});
    void finish();
    void fail();

    std::int64_t total = -1;
    double fraction = 0;
    std::int64_t received = 0;
    bool cancelled = false;

private:
    SimDownload(Identity identity, std::optional<Url> source) : identity_(identity), source_(std::move(source)) {}

    Identity identity_;
    std::optional<Url> source_;
    // Held weakly, so the download does not keep its delegate alive, and hasDelegate turns false
    // when the delegate is destroyed.
    std::weak_ptr<DownloadDelegate> delegate_;
};

}  // namespace brindlow::sim
