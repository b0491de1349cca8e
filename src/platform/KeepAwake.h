#pragma once

#include <memory>
#include <string>

namespace brindlow {

// A running keep-awake activity; destroying the token ends it.
class AwakeToken {
public:
    virtual ~AwakeToken() = default;
};

// Keeps the computer from idle sleep (the display may still sleep).
class KeepAwake {
public:
    virtual ~KeepAwake() = default;
    virtual std::unique_ptr<AwakeToken> begin(const std::string& reason) = 0;
};

}  // namespace brindlow
