#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "UnderCi.h"

namespace brindlow::test {

// Whether node is on PATH.
bool haveNode();

// Runs script with node and returns what it printed; absent when the script failed.
std::optional<std::string> runNode(const std::string& script);

// Runs `script` in a stand-in page with a top window and three iframes, the second of another
// origin (it refuses every event), and gives what the windows received, in order, separated by
// spaces: "window:type:serial" per event, or "window:type:detail:serial" with the detail as JSON
// for an event that carries one; the serial counts the event objects made. Absent when the script
// failed.
std::optional<std::string> eventsInFramePage(const std::string& script);

// Runs `scripts` in order in a stand-in page of `origin` and gives, in order, the paths the page
// was asked to route to: the "brindlow:go" messages it posted to its own origin. Any other message
// comes out as "unexpected: " and the message. Absent when a script failed.
std::optional<std::vector<std::string>> pathsRoutedInPage(const std::vector<std::string>& scripts,
                                                          const std::string& origin);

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
