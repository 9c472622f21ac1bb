// The program's idle loop over the frame loop: stepped on a fake clock, or paced by a real one.
#include "app/IdleLoop.h"

#include <algorithm>
#include <cmath>

#include "runtime/Clock.h"
#include "runtime/FrameLoop.h"

namespace varno {

std::int64_t DriveFrameLoop(TFrameLoop& loop, IClock& clock, const TIdleSchedule& schedule) {
    std::int64_t passes = 0;
    while (!schedule.frames || passes < *schedule.frames) {
        if (schedule.interrupted && schedule.interrupted()) break;
        if (schedule.steppedClock != nullptr) schedule.steppedClock->advance(loop.framePeriod());
        if (schedule.beforePass) schedule.beforePass();
        const bool done = loop.main();
        ++passes;
        if (schedule.steppedClock != nullptr) continue;
        // Real time: give the processor away until there is something to do. A pass runs
        // the periods that have passed since the schedule's time, so the next frame is due
        // one period after it.
        const double wait = done ? loop.framePeriod() : loop.nextFrameTime() + loop.framePeriod() - clock.nowMs();
        if (wait <= 0) continue;
        const int ms = static_cast<int>(std::ceil(std::min<double>(wait, loop.framePeriod())));
        if (schedule.wait) {
            schedule.wait(ms);
        } else {
            clock.sleepMs(ms);
        }
    }
    return passes;
}

}  // namespace varno
