/*
 * Reads the test session's passwords from the environment; an unset variable gives an empty
 * string, since a std::string cannot be made from null.
 */
#include "owner/OwnerSession.h"

#include <cstdlib>

namespace brindlow::test {

std::string ownerPassword() {
    const char* password = std::getenv("BRINDLOW_TEST_OWNER_PASSWORD");
    return password ? password : "";
}

std::string keyringPassword() {
    const char* password = std::getenv("BRINDLOW_TEST_KEYRING_PASSWORD");
    return password ? password : "";
}

}  // namespace brindlow::test
