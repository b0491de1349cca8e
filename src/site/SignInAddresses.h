#pragma once

#include "site/Classification.h"
