// The alias table of short class names.
#include "runtime/Alias.h"

#include <string>
#include <unordered_map>

#include "runtime/CaseFold.h"
#include "runtime/Kernel.h"

namespace varno {
namespace {

struct TAliasState final : TKernelPart {
    std::unordered_map<std::string, TRTTI*> table;  // folded name -> class
    bool enabled = true;
};

TAliasState& State() { return Kernel().part<TAliasState>(); }

}  // namespace

// Keys are stored folded, so names differing only in case find one class.
TRTTI* TAlias::Find(std::string_view name) {
    const auto& table = State().table;
    const auto it = table.find(FoldCase(name));
    return it == table.end() ? nullptr : it->second;
}

bool TAlias::Register(std::string_view name, TRTTI* cls) {
    if (!State().enabled) return false;
    // try_emplace keeps an existing entry, so the first class to take a folded name keeps it.
    return State().table.try_emplace(FoldCase(name), cls).second;
}

void TAlias::Unregister(std::string_view name, const TRTTI* cls) {
    auto& table = State().table;
    const auto it = table.find(FoldCase(name));
    // The owner check keeps a class that never got the name from erasing another class's entry.
    if (it != table.end() && it->second == cls) table.erase(it);
}

void TAlias::SetEnabled(bool enabled) { State().enabled = enabled; }
bool TAlias::Enabled() { return State().enabled; }

}  // namespace varno
