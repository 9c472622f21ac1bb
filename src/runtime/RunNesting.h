// TRunNesting: the one limit on runs nested inside runs, by count and by host stack left.
#pragma once

#include <cstddef>

namespace varno {

// Host stack that must be left when a run begins: what the deepest chain of host calls
// between two runs (natives, the compiler for evaluated text, object creation and
// destruction, message boxes) can use, with a wide margin for sanitizer builds.
constexpr std::size_t kHostStackReserve = std::size_t{256} << 10;

// Bytes of the calling thread's stack still free below the caller; the largest size_t
// when the thread's stack bounds cannot be found.
std::size_t HostStackLeft() noexcept;

// Held for the time of one process run (or of anything that is about to start one).
// Entering raises the run-time error "Stack Overflow." when the runs already nested reach
// ProcessGlobals().runDepthLimit or when less than kHostStackReserve of the host stack is
// left, so that a script recursing through the host (a process running a process of
// itself, a destructor making objects of its own class, evaluated text evaluating text)
// ends with an error long before the host's stack runs out, whatever its size.
class TRunNesting {
public:
    TRunNesting();
    ~TRunNesting();
    TRunNesting(const TRunNesting&) = delete;
    TRunNesting& operator=(const TRunNesting&) = delete;

    // Raises the same error as entering would, without entering.
    static void Check();
};

}  // namespace varno
