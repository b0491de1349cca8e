#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "UnderCi.h"

namespace brindlow::test {

// Whether node is on PATH.
bool haveNode();

// Runs script with node and returns what it printed; absent when the script failed.
std::optional<std::string> runNode(const std::string& script);

}  // namespace brindlow::test

// Opens a test that reads page scripts with a real script engine: without node it skips, or fails under
// CI, where a skip would hide that the test never ran. A macro because skipping and failing return
// from the test body.
#define BRINDLOW_REQUIRE_NODE()                                                                    \
    do {                                                                                           \
        if (!::brindlow::test::haveNode()) {                                                       \
            if (::brindlow::test::underCi())                                                       \
                FAIL() << "node is not installed (scripts/install-deps.sh --tests installs it)";   \
            GTEST_SKIP() << "node is not installed";                                               \
        }                                                                                          \
    } while (false)
