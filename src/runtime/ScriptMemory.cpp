// Counting the host memory of strings, array element lists and hash tables.
#include "runtime/ScriptMemory.h"

#include "runtime/Kernel.h"
#include "runtime/Messages.h"
#include "runtime/Object.h"
#include "runtime/RuntimeError.h"

namespace varno {

void CheckScriptMemory(std::size_t bytes) {
    const TRuntimeCounters& counters = RuntimeCounters();
    // The test is written as a subtraction so that adding bytes can never overflow: with limit 100
    // and 90 used, asking for 20 compares 90 > 80 and throws.
    if (bytes > counters.scriptMemoryLimit || counters.scriptMemory > counters.scriptMemoryLimit - bytes) {
        throw ERuntimeError(GetMsg("Out of memory."));
    }
}

void ChargeScriptMemory(std::size_t bytes) {
    // The check comes first, so a charge that throws leaves the count unchanged.
    CheckScriptMemory(bytes);
    RuntimeCounters().scriptMemory += bytes;
}

void ReleaseScriptMemory(std::size_t bytes) noexcept {
    TRuntimeCounters& counters = RuntimeCounters();
    // A release larger than the count clamps it to zero instead of wrapping around.
    counters.scriptMemory = bytes > counters.scriptMemory ? 0 : counters.scriptMemory - bytes;
}

std::size_t ScriptMemoryUsed() noexcept { return RuntimeCounters().scriptMemory; }

std::size_t ScriptMemoryLimit() noexcept { return RuntimeCounters().scriptMemoryLimit; }

void SetScriptMemoryLimit(std::size_t bytes) noexcept { RuntimeCounters().scriptMemoryLimit = bytes; }

}  // namespace varno
