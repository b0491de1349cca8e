#include "site/SignInAddresses.h"
