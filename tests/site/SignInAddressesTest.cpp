#include <gtest/gtest.h>

#include "site/SignInAddresses.h"
