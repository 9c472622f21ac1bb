// The frame loop's runtime side: the root process and "$_doDraw".
#include "runtime/ProcessFrameHost.h"

#include "runtime/Collector.h"
#include "runtime/Kernel.h"
#include "runtime/NativeContract.h"
#include "runtime/Process.h"

namespace varno {

void TProcessFrameHost::setRootProcess(TProcess* root) { Kernel().setRootProcess(root); }

TProcess* TProcessFrameHost::rootProcess() const { return Kernel().rootProcess(); }

std::string TProcessFrameHost::statisticsLine() { return StatisticsLine(CurrentStatistics()); }

// Stores the value as an integer script global, which the frame loop sets before each runRoot so
// the root process can read it during that frame's run.
void TProcessFrameHost::setDoDraw(std::int32_t value) { SetGlobal("$_doDraw", TValue::Int(value)); }

void TProcessFrameHost::runRoot(std::int32_t budget) {
    // Without a root process the frame runs nothing; Run treats a budget of zero or less as
    // kRunBudget and reports run-time errors itself.
    if (TProcess* root = rootProcess()) root->Run(budget);
}

}  // namespace varno
