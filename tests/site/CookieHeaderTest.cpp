#include <gtest/gtest.h>

#include "site/CookieHeader.h"
