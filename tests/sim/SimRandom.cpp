/*
 * Builds UUIDs from a counter, so the first ends in 000000000001.
 */
#include "SimRandom.h"

#include <cstdio>

namespace brindlow::sim {

std::string SimRandom::uuid() {
    ++uuids;
    // Holds 36 characters and the terminating null.
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012X", static_cast<unsigned>(uuids));
    return text;
}

}  // namespace brindlow::sim
