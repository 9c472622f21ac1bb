// The natives of InputBox, SelectBox and classes.util.TextEditor.
#pragma once

#include "runtime/Forward.h"

namespace varno {

void RegisterDialogNatives(TNativeRegistry& natives);

}  // namespace varno
