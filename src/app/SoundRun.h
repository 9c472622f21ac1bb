// TSoundRun: the sound layer of a game run.
#pragma once

#include "app/CommandLine.h"
#include "graphics/platform/sdl2/SdlWindow.h"
#include "runtime/host/Host.h"

namespace varno {

// The sound of a run, from the end of start-up to the end of the run: the SDL audio device
// with a window (the MIDI player beside it), else the headless output, which --wav records.
class TSoundRun {
public:
    TSoundRun(const TCommandLine& line, THost& host, TSdlWindow* window);
    ~TSoundRun();
    TSoundRun(const TSoundRun&) = delete;
    TSoundRun& operator=(const TSoundRun&) = delete;
};

}  // namespace varno
