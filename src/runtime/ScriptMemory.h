// The host memory that scripts' data takes outside the script heap, against one limit.
#pragma once

#include <cstddef>

namespace varno {

// String texts, the element lists of arrays and the entries of hash tables live in host
// memory, outside the script heap (whose reservation bounds objects, cells and process
// stacks). Scripts can make them as large as they like, so they are counted against this
// limit, and going past it is a run-time error ("Out of memory.") at the script's position
// instead of the host's end.
constexpr std::size_t kScriptMemoryLimit = std::size_t{1} << 30;

// Counts bytes more; raises ERuntimeError "Out of memory." (and counts nothing) when the
// total would pass the limit.
void ChargeScriptMemory(std::size_t bytes);
// Counts bytes less (what a Charge counted before).
void ReleaseScriptMemory(std::size_t bytes) noexcept;
// Raises "Out of memory." when bytes more would pass the limit, without counting them.
void CheckScriptMemory(std::size_t bytes);

std::size_t ScriptMemoryUsed() noexcept;
std::size_t ScriptMemoryLimit() noexcept;
// Sets the limit (tests lower it; the default is kScriptMemoryLimit).
void SetScriptMemoryLimit(std::size_t bytes) noexcept;

}  // namespace varno
