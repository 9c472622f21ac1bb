// The natives of the script services (files, web ranking, input devices, dialogs).
#pragma once

#include "runtime/Forward.h"

namespace varno {

// Registers every native of the services library; panels register from their own library.
void RegisterServiceNatives(TNativeRegistry& natives);

}  // namespace varno
