#include "site/Classification.h"
