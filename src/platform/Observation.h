#pragma once

namespace brindlow {

// An active observation (for example of a page title); destroying the token ends it.
class Observation {
public:
    virtual ~Observation() = default;
};

}  // namespace brindlow
