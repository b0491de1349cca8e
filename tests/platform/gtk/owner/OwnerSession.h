#pragma once

#include <gtest/gtest.h>

#include <string>

#include "UnderCi.h"

namespace brindlow::test {

// What the sealed session (run-owner-session.py) gives these tests: a keyring daemon on a private
// bus, PAM through pam_wrapper that accepts one password, and an X server. Empty when the tests run
// outside it.
std::string ownerPassword();
// The password the session's keyring was made and unlocked with.
std::string keyringPassword();

}  // namespace brindlow::test

// Opens a test that needs the sealed session: skips outside it, or fails under CI.
#define BRINDLOW_REQUIRE_OWNER_SESSION()                                                                   \
    do {                                                                                                    \
        if (::brindlow::test::ownerPassword().empty()) {                                                    \
            if (::brindlow::test::underCi()) FAIL() << "not run in the owner session (run-owner-session.py)"; \
            GTEST_SKIP() << "not run in the owner session (run-owner-session.py)";                          \
        }                                                                                                   \
    } while (false)
