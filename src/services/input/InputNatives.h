// The natives of the kernel classes JoyStick and MouseManager.
#pragma once

#include "runtime/Forward.h"

namespace varno {

void RegisterInputNatives(TNativeRegistry& natives);

}  // namespace varno
