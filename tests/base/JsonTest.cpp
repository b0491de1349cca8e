#include <gtest/gtest.h>

#include "base/Json.h"
