// The project manager's page requests and pause switch, as the frame loop asks for them.
#include "resources/project/ProjectPageSwitch.h"

#include "resources/project/PrjManager.h"

namespace varno {

bool TProjectPageSwitch::changePending() { return PrjManager().HasRequest(); }

void TProjectPageSwitch::carryOutPendingChange() { PrjManager().ProcessRequest(); }

bool TProjectPageSwitch::deactivationPause() { return PrjManager().DeactivationPause(); }

}  // namespace varno
