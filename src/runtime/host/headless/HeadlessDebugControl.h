// THeadlessDebugControl: the automatic-run switch without a debugger window: a flag, on from the start.
#pragma once

#include "runtime/host/DebugControl.h"

namespace varno {

// On from the start: without a loader window nobody else would turn it on.
class THeadlessDebugControl final : public IDebugControl {
public:
    bool autoRun() override { return m_autoRun; }
    void setAutoRun(bool on) override { m_autoRun = on; }

private:
    bool m_autoRun = true;
};

}  // namespace varno
