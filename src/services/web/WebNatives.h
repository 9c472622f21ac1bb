// The natives of the kernel class Ranking.
#pragma once

#include "runtime/Forward.h"

namespace varno {

// _n_openBrowser, _n_setParam and _n_clearParam of Ranking, one line each.
void RegisterWebNatives(TNativeRegistry& natives);

}  // namespace varno
