// The natives of script files and streams.
#pragma once

#include "runtime/Forward.h"

namespace varno {

// fileExists, moveFile and deleteFile of classes.lang.Object and the natives of BinWriter,
// BinReader, ResourceReader, ResourceWriter, FileReader and FileWriter, one line each.
void RegisterFileNatives(TNativeRegistry& natives);

}  // namespace varno
