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

bool underCi() {
    const char* ci = std::getenv("CI");
    const std::string value = ci ? ci : "";
    return !value.empty() && value != "0" && value != "false";
}

}  // namespace brindlow::test
