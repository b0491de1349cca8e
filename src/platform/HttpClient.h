#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "base/Instant.h"
#include "base/Url.h"
#include "platform/CachePolicy.h"
#include "platform/HeaderFields.h"
#include "platform/Once.h"

namespace brindlow {

struct HttpRequest {
    Url url;
    std::string method = "GET";
    HeaderFields headers{};
    std::optional<std::string> body{};
    Seconds timeout = 60;
    CachePolicy cachePolicy = CachePolicy::useProtocol;
    bool addsStoredCookies = true;  // ephemeral clients have no stored cookies either way
    bool followsRedirects = true;
    // A reply whose body grows past this many bytes, counted after its content decoding (gzip and
    // the like), is cut off and fails as a transport failure.
    std::optional<std::size_t> maximumBodySize{};
};

// The outcome of one request. A transport failure has no status.
struct HttpReply {
    std::optional<int> status{};
    std::optional<std::string> body{};
    std::optional<std::string> error{};
};

// Background HTTP for the shell's own checks; independent of the web views' cookies and cache.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Calls `done` exactly once, on the main queue.
    virtual void send(const HttpRequest& request, Once<void(HttpReply)> done) = 0;
};

class HttpClientFactory {
public:
    virtual ~HttpClientFactory() = default;
    // A client without stored cookies or cache.
    virtual std::unique_ptr<HttpClient> makeEphemeral() = 0;
};

}  // namespace brindlow
