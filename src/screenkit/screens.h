#pragma once
// The screen names moved below the cores, to data/screens.h; include that.
// This header stays for code written before the move.
#include "data/screens.h"
