#pragma once

#include <optional>
#include <string>

namespace brindlow::test {

// Whether node is on PATH; tests that read page scripts with a real script engine skip without it.
bool haveNode();

// Runs script with node and returns what it printed; absent when the script failed.
std::optional<std::string> runNode(const std::string& script);

}  // namespace brindlow::test
