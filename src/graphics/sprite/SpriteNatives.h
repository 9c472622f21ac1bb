// The sprite natives of classes.scr.Sprite and the drawing natives of classes.lang.Object.
#pragma once

#include "runtime/Forward.h"

namespace varno {

// Adds the fifteen natives of classes.scr.Sprite and setAdjust, pset and setMapPat of
// classes.lang.Object, one line each.
void RegisterSpriteNatives(TNativeRegistry& natives);

}  // namespace varno
