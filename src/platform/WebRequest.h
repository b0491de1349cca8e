#pragma once

#include <optional>
#include <string>
#include <utility>

#include "base/Instant.h"
#include "base/Url.h"
#include "platform/CachePolicy.h"
#include "platform/HeaderFields.h"

namespace brindlow {

// A page load in a web view. Every load of the shell uses the default cache policy and 60 s.
struct WebRequest {
    explicit WebRequest(Url address) : url(std::move(address)) {}

    Url url;
    std::string method = "GET";
    HeaderFields headers{};
    std::optional<std::string> body{};
    Seconds timeout = 60;
    CachePolicy cachePolicy = CachePolicy::useProtocol;
};

}  // namespace brindlow
