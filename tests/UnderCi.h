#pragma once

#include <cstdlib>
#include <string_view>

namespace brindlow::test {

// Whether the tests run under CI (CI set to anything but empty, "0" or "false"): there every test has
// its tools, so a test that cannot run fails instead of skipping.
inline bool underCi() {
    const char* ci = std::getenv("CI");
    const std::string_view value = ci ? ci : "";
    return !value.empty() && value != "0" && value != "false";
}

}  // namespace brindlow::test
