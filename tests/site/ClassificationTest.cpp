#include <gtest/gtest.h>

#include "site/Classification.h"
