#include "site/CookieHeader.h"
