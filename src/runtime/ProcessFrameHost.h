// TProcessFrameHost: the runtime's side of a frame: the root process and "$_doDraw".
#pragma once

#include "runtime/FrameLoop.h"

namespace varno {

class TProcess;

// Runs the kernel context's root process once per frame and sets "$_doDraw" before it.
// The page layer sets the root process when a page starts and clears it when the page
// goes; without one the frame loop idles. The root process is not owned.
class TProcessFrameHost final : public IRootRunner {
public:
    // The kernel context's root process.
    void setRootProcess(TProcess* root);
    TProcess* rootProcess() const;

    bool hasRoot() override { return rootProcess() != nullptr; }
    void setDoDraw(std::int32_t value) override;
    void runRoot(std::int32_t budget) override;
    // The collector's statistics line of the kernel context's counters.
    std::string statisticsLine() override;
};

}  // namespace varno
