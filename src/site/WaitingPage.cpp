#include "site/WaitingPage.h"
