// The kernel context of a benchmark program: made before main, so every benchmark runs in it.
#include "runtime/Kernel.h"

namespace varno::bench {

TKernel g_kernel;

}  // namespace varno::bench
