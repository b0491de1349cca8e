#pragma once

namespace brindlow {

enum class CachePolicy {
    useProtocol,        // the platform default: follow the protocol's cache rules
    ignoreLocalCache,   // always ask the server
};

}  // namespace brindlow
