// The natives the kernel classes declare whose routines are not built yet.
#include "startup/NotBuiltNatives.h"

namespace varno {
namespace {

// Class (as the native table spells it) and native name. Nothing here is registered, so
// each keeps the placeholder routine of its method, which raises "native Method is not
// implemented." when called. The part that builds a native registers it from its own file
// and takes its line off this list.
constexpr TNativeName kNotBuiltYet[] = {
    // The root class's natives of the inspector.
    {"classes.lang.Object", "_inspect"},
    {"classes.lang.Object", "_dynamicInspect"},
};

}  // namespace

std::span<const TNativeName> NotBuiltNatives() { return kNotBuiltYet; }

}  // namespace varno
