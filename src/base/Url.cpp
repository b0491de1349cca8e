#include "base/Url.h"
