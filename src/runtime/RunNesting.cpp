// The nesting limit of process runs: a depth count and the host stack still free.
#include "runtime/RunNesting.h"

#include <pthread.h>

#include <cstdint>
#include <limits>

#include "runtime/Kernel.h"
#include "runtime/Messages.h"
#include "runtime/RuntimeError.h"

namespace varno {
namespace {

// The lowest address of the calling thread's stack, found once per thread; 0 when unknown.
std::uintptr_t StackLow() noexcept {
    thread_local const std::uintptr_t low = [] {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return std::uintptr_t{0};
        void* address = nullptr;
        std::size_t size = 0;
        const int failed = pthread_attr_getstack(&attr, &address, &size);
        pthread_attr_destroy(&attr);
        return failed != 0 ? std::uintptr_t{0} : reinterpret_cast<std::uintptr_t>(address);
    }();
    return low;
}

}  // namespace

std::size_t HostStackLeft() noexcept {
    const std::uintptr_t low = StackLow();
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (low == 0 || here <= low) return low == 0 ? std::numeric_limits<std::size_t>::max() : 0;
    return here - low;
}

void TRunNesting::Check() {
    const TProcessGlobals& globals = ProcessGlobals();
    if (globals.runDepth >= globals.runDepthLimit || HostStackLeft() < kHostStackReserve) {
        throw ERuntimeError(GetMsg("Stack Overflow."));
    }
}

TRunNesting::TRunNesting() {
    Check();
    ++ProcessGlobals().runDepth;
}

TRunNesting::~TRunNesting() { --ProcessGlobals().runDepth; }

}  // namespace varno
