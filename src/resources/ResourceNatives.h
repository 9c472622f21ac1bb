// The natives through which scripts reach resource nodes and markup elements.
#pragma once

#include "runtime/Forward.h"

namespace varno {

// Registers the natives of resources: lookups and initialization by name on
// classes.lang.Object, and those of classes.lang.CMML, classes.customres.CustomResource
// and BuiltInResource. Each follows the native routine contract (runtime/Native.h); one
// that needs more arguments than were passed does nothing, leaving the receiver as the
// result.
void RegisterResourceNatives(TNativeRegistry& natives);

}  // namespace varno
