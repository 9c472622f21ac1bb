// The shared drawing state of the sprite natives, one per kernel context.
#include "graphics/sprite/DrawState.h"

namespace varno {

TDrawState& DrawState() { return Kernel().part<TDrawState>(); }

}  // namespace varno
