// THost: the narrow interfaces through which the runtime reaches the platform, gathered in one place.
#pragma once

#include "base/MessageBox.h"
#include "runtime/Clock.h"
#include "runtime/host/DebugControl.h"
#include "runtime/host/Input.h"
#include "runtime/host/PageSwitch.h"
#include "runtime/host/Profiler.h"
#include "runtime/host/Screen.h"
#include "runtime/host/SoundFeed.h"
#include "runtime/host/WindowChrome.h"

namespace varno {

// One backend for each job, chosen once at start-up: the headless ones (THeadlessHost)
// or the window's. None is owned here: whoever composes the host keeps the backends
// alive for as long as the host is in use. A windowed host starts from the headless one
// and replaces the members it has a backend for.
struct THost {
    IScreen* screen = nullptr;
    ISoundFeed* sound = nullptr;
    IPageSwitch* pages = nullptr;
    IProfiler* profiler = nullptr;
    IWindowChrome* chrome = nullptr;
    IMessageBox* messageBox = nullptr;  // installed for ShowMessage by whoever runs the host
    IInput* input = nullptr;
    IClock* clock = nullptr;
    IDebugControl* debug = nullptr;
};

// Throws EVarno naming the first interface the host lacks.
void RequireComplete(const THost& host);

}  // namespace varno
