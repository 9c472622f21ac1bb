// The kernel classes the interpreter refers to: named by start-up in the context, else found by name.
#include "runtime/KernelClasses.h"

#include "runtime/Kernel.h"
#include "runtime/RTTI.h"
#include "runtime/Resource.h"
#include "runtime/Symbols.h"

namespace varno {

TRTTI* RootObjectClass() {
    TRTTI* object = Kernel().classes().object;
    return object != nullptr ? object : FindClass("classes.lang.Object");
}

TRTTI* ArrayClass() {
    TRTTI* array = Kernel().classes().array;
    return array != nullptr ? array : FindClass("classes.lang.Array");
}

// Found at each use through a one-word cache: start-up names the class before the kernel
// is compiled, and a recompiled class may order its members differently.
std::int32_t ArrayListMember() {
    const TRTTI* array = ArrayClass();
    if (array == nullptr) return -1;
    TKernelClasses& classes = Kernel().classes();
    if (classes.arrayListSymbol < 0) classes.arrayListSymbol = Intern("_x");
    return array->FindMember(classes.arrayListSymbol, classes.arrayListCache);
}

void SetKernelClasses(TRTTI* rootObject, TRTTI* array) {
    Kernel().classes().object = rootObject;
    Kernel().classes().array = array;
}

}  // namespace varno
