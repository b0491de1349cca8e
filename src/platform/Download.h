#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/Url.h"
#include "platform/Once.h"

namespace brindlow {

class DownloadDelegate;

// The engine writes a download into files of its own beside the destination, named after it with
// these endings, and deletes them when the download fails: no destination may have one beside it,
// and no download may land under such a name, where it would be another download's.
inline constexpr std::array<std::string_view, 2> sideFileEndings{".wkdownload", ".wkdownload~"};

// A download of the web engine. Its identity is stable for the life of the process and never
// reused, so maps may be keyed by it.
class Download {
public:
    using Identity = std::uint64_t;

    virtual ~Download() = default;
    virtual Identity identity() const = 0;
    virtual void setDelegate(std::weak_ptr<DownloadDelegate> delegate) = 0;
    // The address of the request that started it, when known.
    virtual std::optional<Url> originalRequest() const = 0;
    // Bytes expected; below 1 while unknown.
    virtual std::int64_t totalUnitCount() const = 0;
    // From 0 to 1; meaningful only while totalUnitCount() is at least 1.
    virtual double fractionCompleted() const = 0;
    // Bytes of the file received so far.
    virtual std::int64_t receivedBytes() const = 0;
    virtual void cancel() = 0;
};

// What the server said about the file being downloaded.
struct DownloadResponse {
    std::optional<Url> url{};
    std::string mimeType{};
    std::int64_t expectedLength = -1;  // -1 when unknown
};

class DownloadDelegate {
public:
    virtual ~DownloadDelegate() = default;
    // Answer the absolute path of a new empty file the delegate made for this download (the engine
    // writes over that file and nothing else), or none to cancel the download. suggestedName is the
    // engine's suggestion as the server gave it: possibly empty, not trusted.
    virtual void decideDestination(const std::shared_ptr<Download>& download, const DownloadResponse& response,
                                   const std::string& suggestedName, Once<void(std::optional<std::string>)> path) = 0;
    virtual void didFinish(const std::shared_ptr<Download>& download) = 0;
    // Exactly one of didFinish and didFail ends every download.
    virtual void didFail(const std::shared_ptr<Download>& download) = 0;
};

}  // namespace brindlow
