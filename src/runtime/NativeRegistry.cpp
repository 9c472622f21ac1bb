// The native registry: checked registration of native routines by class and name.
#include "runtime/NativeRegistry.h"

#include <utility>

#include "base/Error.h"
#include "runtime/CaseFold.h"
#include "runtime/Function.h"
#include "runtime/Kernel.h"
#include "runtime/RTTI.h"

namespace varno {

// The names are kept exactly as given; records store this spelling, not the caller's.
TNativeRegistry::TNativeRegistry(std::vector<std::string> classNames) : m_classes(std::move(classNames)) {}

// Returns a pointer into m_classes, which nothing changes after construction, so it stays valid.
// Example: with "System.Foo" in the table, asking for "system.foo" yields "System.Foo".
const std::string* TNativeRegistry::knownClass(std::string_view className) const {
    for (const std::string& known : m_classes) {
        if (SameText(known, className)) return &known;
    }
    return nullptr;
}

// The checks run in order: known class, non-null routine, no duplicate. The duplicate test uses
// the registry's spelling and SameText, so adding "ARRAY.len" after "Array.Len" raises "The native
// ARRAY.len is registered twice."; the message uses the caller's spelling.
void TNativeRegistry::add(std::string_view className, std::string_view name, TNativeRoutine routine) {
    const auto fault = [&](std::string_view what) {
        std::string text = "The native ";
        text.append(className).append(".").append(name).append(what);
        return EVarno(text);
    };
    const std::string* known = knownClass(className);
    if (known == nullptr) throw fault(" is registered for a class that is not in the native table.");
    if (routine == nullptr) throw fault(" is registered without a routine.");
    if (find(*known, name) != nullptr) throw fault(" is registered twice.");
    m_records.push_back({*known, std::string(name), routine});
}

// Returns copies of the matching records, so later add calls do not change a list already
// returned.
TNativeList TNativeRegistry::nativesOf(std::string_view className) const {
    TNativeList natives;
    for (const TNativeRecord& record : m_records) {
        if (SameText(record.className, className)) natives.push_back(record);
    }
    return natives;
}

// A linear search that returns the first match; add refuses duplicates, so at most one record can
// match.
TNativeRoutine TNativeRegistry::find(std::string_view className, std::string_view name) const {
    for (const TNativeRecord& record : m_records) {
        if (SameText(record.className, className) && SameText(record.name, name)) return record.routine;
    }
    return nullptr;
}

// A record counts for cls when its class matches either the dotted or the short name. One record
// without a native method of that name makes the whole answer false, and a class with no records
// passes.
bool TNativeRegistry::bindsCleanly(const TRTTI& cls) const {
    const std::string dotted = FullName(cls);
    for (const TNativeRecord& record : m_records) {
        if (!SameText(record.className, dotted) && !SameText(record.className, cls.Name())) continue;
        const TFunction* function = cls.MethodByName(record.name);
        if (function == nullptr || function->kind() != TFunctionKind::Native) return false;
    }
    return true;
}

namespace {

// Only a pointer is held, so the registry must outlive the time it is set.
struct TBootNativesPart final : TKernelPart {
    const TNativeRegistry* natives = nullptr;
};

}  // namespace

void SetBootNatives(const TNativeRegistry* natives) { Kernel().part<TBootNativesPart>().natives = natives; }

const TNativeRegistry* BootNatives() { return Kernel().part<TBootNativesPart>().natives; }

}  // namespace varno
