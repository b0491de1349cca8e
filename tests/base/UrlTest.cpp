#include <gtest/gtest.h>

#include "base/Url.h"
