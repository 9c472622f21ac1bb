// IPageSwitch: the project manager as the frame loop sees it: page changes and the pause on deactivation.
#pragma once

namespace varno {

// Opening a page tears down the running one, so a script's request to change the page is
// only recorded while frames run; the frame loop ends its batch when one is pending and
// has it carried out between frames, outside any process run.
class IPageSwitch {
public:
    virtual ~IPageSwitch() = default;
    // True when a page or project change has been requested and not yet carried out.
    virtual bool changePending() = 0;
    // Carries out the pending change, if any (opens the page or project).
    virtual void carryOutPendingChange() = 0;
    // The project's "deactivation_pause" parameter: the game pauses while the application
    // is not the active one.
    virtual bool deactivationPause() = 0;
};

}  // namespace varno
