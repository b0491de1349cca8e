#include <gtest/gtest.h>

#include "site/WaitingPage.h"
