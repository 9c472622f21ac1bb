// The natives the kernel classes declare whose routines are not built yet.
#pragma once

#include <span>
#include <string_view>

namespace varno {

// A native by class (a dotted name, or a short name found through its alias) and name.
struct TNativeName {
    std::string_view className;
    std::string_view name;
};

// The natives still to be built, grouped by the part of the system that will make them.
std::span<const TNativeName> NotBuiltNatives();

}  // namespace varno
