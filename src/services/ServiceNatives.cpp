// Gathers the register functions of the services' native files.
#include "services/ServiceNatives.h"

#include "services/dialogs/DialogNatives.h"
#include "services/files/FileNatives.h"
#include "services/input/InputNatives.h"
#include "services/web/WebNatives.h"

namespace varno {

void RegisterServiceNatives(TNativeRegistry& natives) {
    RegisterFileNatives(natives);
    RegisterWebNatives(natives);
    RegisterInputNatives(natives);
    RegisterDialogNatives(natives);
}

}  // namespace varno
