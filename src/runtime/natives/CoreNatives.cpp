// The language core's natives, registered file by file.
#include "runtime/natives/CoreNatives.h"

namespace varno {

void RegisterCoreNatives(TNativeRegistry& natives) {
    RegisterArrayNatives(natives);
    RegisterObjectNatives(natives);
    RegisterReflectionNatives(natives);
    RegisterMathNatives(natives);
    RegisterStringNatives(natives);
    RegisterProcessNatives(natives);
    RegisterCharNatives(natives);
    RegisterHashTableNatives(natives);
}

}  // namespace varno
