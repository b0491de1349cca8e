#pragma once

// The site rules in one include: address classification, the cookie header of background
// requests, the sign-in and callback addresses, and the built-in waiting page.
#include "site/Classification.h"
#include "site/CookieHeader.h"
#include "site/SignInAddresses.h"
#include "site/WaitingPage.h"
