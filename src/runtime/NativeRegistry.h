// The native registry: the host routines of the kernel classes' native methods, by class and name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/Forward.h"
#include "runtime/Native.h"

namespace varno {

// One registered native: the class as the registry spells it, the method name the class
// declares, and the routine bound to it.
struct TNativeRecord {
    std::string className;
    std::string name;
    TNativeRoutine routine = nullptr;
};
using TNativeList = std::vector<TNativeRecord>;

// Each subsystem adds its natives from its own file, one line per native
// (RegisterArrayNatives, RegisterSystemNatives, ...); start-up then binds them class by
// class in the order of its native table. A registry takes natives only for the classes it
// was made for, and each {class, name} once: anything else is a fault of the host's own
// code, raised at once instead of binding a routine to nothing.
class TNativeRegistry {
public:
    // A registry for the classes named: dotted names or the short names that reach a class
    // through its alias, compared without regard to letter case.
    explicit TNativeRegistry(std::vector<std::string> classNames);

    // Registers routine as the native name of className. Raises EVarno when the class is
    // not one of the registry's, when the class has a native of that name already (names
    // compare without regard to letter case, like the method names of scripts), or when
    // routine is null.
    void add(std::string_view className, std::string_view name, TNativeRoutine routine);

    // The natives of className in registration order; the class is spelled as the
    // registry's. Empty for a class without natives or not the registry's.
    TNativeList nativesOf(std::string_view className) const;

    // The routine registered as className.name, or null.
    TNativeRoutine find(std::string_view className, std::string_view name) const;

    // Every native, in registration order.
    const TNativeList& records() const { return m_records; }

    // Whether binding would find every native registered for cls (by its dotted or its
    // short name) as a native method of cls. A class the registry has no natives for
    // agrees. The compiled-class cache asks this of a class it loaded, so that a cache
    // file holding some other class's code is dropped before binding fails on it.
    bool bindsCleanly(const TRTTI& cls) const;

private:
    // The registry's spelling of className, or null when it is not one of its classes.
    const std::string* knownClass(std::string_view className) const;

    std::vector<std::string> m_classes;
    TNativeList m_records;
};

// The registry start-up binds from, named while the kernel classes are compiled (so that
// the class cache can check what it loads); null outside that time.
void SetBootNatives(const TNativeRegistry* natives);
const TNativeRegistry* BootNatives();

}  // namespace varno
