// Releasing a string without a process: the kernel's String destructor done directly.
#pragma once

#include "runtime/Native.h"

namespace varno {

struct TfObject;

// Start-up names the routine it bound as the String class's "_free_body" native; only a
// destructor calling this very routine is done directly (null: never).
void SetKernelFreeBody(TNativeRoutine routine);

// When o is a string whose class destructor is the kernel's
//   if (_body) _free_body(_body); _body = null;
// with the kernel's "_free_body", and nothing could tell the difference (no debugger step
// or breakpoint, no trap request, "_body" holding a body or nothing), does what that
// destructor does and returns true. Otherwise does nothing and returns false: the
// destructor then runs in a process of its own. Raises "Stack Overflow." where running
// the destructor would have (runs nested too deep).
bool DestroyStringDirectly(TfObject& o);

}  // namespace varno
