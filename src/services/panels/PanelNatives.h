// The natives of the kernel class Panel.
#pragma once

#include "runtime/Forward.h"

namespace varno {

void RegisterPanelNatives(TNativeRegistry& natives);

}  // namespace varno
