// The program's idle loop: calls the frame loop's handler the way the window system's idle time would.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace varno {

class IClock;
class TFakeClock;
class TFrameLoop;

// How the passes are paced and when they end.
struct TIdleSchedule {
    // Advanced by one frame period before every pass, so that each pass finds exactly one
    // frame due and a run repeats exactly. Null: real time, the passes wait for the clock.
    TFakeClock* steppedClock = nullptr;
    // End after this many passes (each one frame period). Empty: until interrupted.
    std::optional<std::int64_t> frames;
    // Asked before every pass; true ends the loop. Empty: never.
    std::function<bool()> interrupted;
    // Waits up to the given milliseconds for the next thing to do (a window waits for its
    // next event). Empty: the clock sleeps.
    std::function<void(int)> wait;
    // Called before every pass, after the clock has moved (the sequencer's timer). Empty:
    // nothing.
    std::function<void()> beforePass;
};

// Calls loop.main() pass after pass until the schedule ends it; returns the number of
// passes. On real time, a pass that finds the next frame not yet due sleeps on clock
// until it is, and a pass that finds the game paused (nothing to run) sleeps one frame
// period, where a window would wait for its next message.
std::int64_t DriveFrameLoop(TFrameLoop& loop, IClock& clock, const TIdleSchedule& schedule);

}  // namespace varno
