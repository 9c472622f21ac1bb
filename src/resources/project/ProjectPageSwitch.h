// TProjectPageSwitch: the frame loop's page switch, answered by the project manager.
#pragma once

#include "runtime/host/PageSwitch.h"

namespace varno {

// A page request made by a script (Page._n_open) is pending until the frame loop has it
// carried out between frames; the pause on deactivation is the project's switch.
class TProjectPageSwitch final : public IPageSwitch {
public:
    bool changePending() override;
    void carryOutPendingChange() override;
    bool deactivationPause() override;
};

}  // namespace varno
