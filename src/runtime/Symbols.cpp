// The symbol lookups, answered by the current kernel context's table.
#include "runtime/Symbols.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/Kernel.h"
#include "runtime/SymbolTable.h"

namespace varno {
namespace {

TSymbolTable& Table() { return Kernel().symbols(); }

}  // namespace

std::int32_t Intern(std::string_view name) { return Table().intern(name); }

std::int32_t FindSymbol(std::string_view name) noexcept { return Table().find(name); }

const std::string& SymbolName(std::int32_t symbol) noexcept { return Table().name(symbol); }

std::int32_t SymbolCount() noexcept { return Table().count(); }

}  // namespace varno
