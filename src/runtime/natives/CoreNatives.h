// The language core's natives: each file registers its own into the native registry.
#pragma once

#include "runtime/Forward.h"

namespace varno {

// Each adds the natives made in one file, one line per native.
void RegisterArrayNatives(TNativeRegistry& natives);       // classes.lang.Array: element lists
void RegisterObjectNatives(TNativeRegistry& natives);      // classes.lang.Object: output, keys, processes, globals, time
void RegisterReflectionNatives(TNativeRegistry& natives);  // classes.lang.Object: classes, members, identities
void RegisterMathNatives(TNativeRegistry& natives);        // classes.lang.Object: numbers and random numbers
void RegisterStringNatives(TNativeRegistry& natives);      // classes.lang.String
void RegisterProcessNatives(TNativeRegistry& natives);     // classes.lang.Process
void RegisterCharNatives(TNativeRegistry& natives);        // classes.game.Char
void RegisterHashTableNatives(TNativeRegistry& natives);   // AbstractHashTable, LightHashTable, HashTable

// Every register function above, in that order.
void RegisterCoreNatives(TNativeRegistry& natives);

}  // namespace varno
